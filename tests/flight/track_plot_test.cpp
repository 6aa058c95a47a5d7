// SPDX-License-Identifier: MIT
#include "flight/track_plot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace tarvolo {

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Feeds a Track hand-made readings tick by tick, then checks the points, distances and touchdowns
// it keeps and the SVG text that trackPicture builds from it. Each test starts with its own empty
// Track and adds ticks in rising order from 0. This helper sets only the position; tests that need
// a landing fill in touchdown themselves before calling add.
StepReadings at(float x, float y, float z) {
  StepReadings readings;
  readings.position = {x, y, z};
  return readings;
}

TEST(Track, MeasuresTheDistanceOverTheGround) {
  Track track;
  track.add(0, at(0, -59.5f, 0));
  track.add(1, at(3, 10, 4));  // 5 over the ground, whatever the height
  track.add(2, at(3, 10, 10));
  ASSERT_EQ(track.points().size(), 3u);
  EXPECT_EQ(track.points()[1].distance, 5);
  // Distance accumulates from the first point: 5 for the first step, then 6 along z, gives 11.
  EXPECT_EQ(track.points()[2].distance, 11);
  EXPECT_EQ(track.ticks(), 3u);
}

TEST(Track, ABackToTheStartBreaksTheTrackAndAddsNoDistance) {
  Track track;
  track.add(0, at(-17.5f, -59.5f, -80));
  track.add(1, at(-17.5f, -59.5f, 20));
  track.add(2, at(-17.5f, -59.5f, -80));
  ASSERT_EQ(track.points().size(), 3u);
  EXPECT_FALSE(track.points()[1].restarted);
  EXPECT_TRUE(track.points()[2].restarted);
  // The first step covers 100 along z; counting the jump back as well would give 200.
  EXPECT_EQ(track.points()[2].distance, 100);
}

TEST(Track, KeepsItsMemoryBoundedAndEveryTouchdown) {
  Track track;
  constexpr std::uint64_t kTicks = 1'000'000;
  for (std::uint64_t tick = 0; tick < kTicks; ++tick) {
    StepReadings readings = at(0, -59.5f, static_cast<float>(tick) * 0.75f);
    // Ticks 0, 100000 and so on up to 900000 carry a touchdown, hence the 10 expected below.
    if (tick % 100000 == 0) {
      readings.touchdown = Touchdown{true, -1, TouchdownGrade::Smooth, tick};
    }
    track.add(tick, readings);
  }
  EXPECT_LE(track.points().size(), Track::kMaxPoints);
  // The lower bound catches thinning that meets the limit by dropping too much of the track.
  EXPECT_GE(track.points().size(), Track::kMaxPoints / 4);
  EXPECT_EQ(track.touchdowns().size(), 10u);
  // The newest tick, 999999, must survive the thinning.
  EXPECT_EQ(track.points().back().tick + 1, kTicks);
}

TEST(TrackPicture, DrawsTheRunwayTheTrackAndTheTouchdowns) {
  Track track;
  track.add(0, at(-17.5f, -59.5f, -80));
  track.add(1, at(-17.5f, -40, 0));
  StepReadings down = at(-17.5f, -59.5f, 60);
  down.touchdown = Touchdown{true, -1.5, TouchdownGrade::Firm, 2};
  track.add(2, down);
  StepReadings beside = at(40, -59.5f, 60);
  beside.touchdown = Touchdown{false, -9, TouchdownGrade::Hard, 3};
  track.add(3, beside);
  const std::string svg = trackPicture(track, "a <flight> & more");
  EXPECT_THAT(svg, HasSubstr("<svg "));
  // The title holds markup characters, which must be escaped to stay plain text in the SVG.
  EXPECT_THAT(svg, HasSubstr("a &lt;flight&gt; &amp; more"));
  EXPECT_THAT(svg, Not(HasSubstr("<flight>")));
  // The runway's grey, 5 wide: in the close-up at 560 / 220 picture units a scene unit.
  EXPECT_THAT(svg, HasSubstr("width=\"12.73\" height=\"483.64\" fill=\"rgb(128,128,128)\""));
  EXPECT_THAT(svg, HasSubstr("on the runway, firm, climb -1.50"));
  EXPECT_THAT(svg, HasSubstr("off the runway, hard, climb -9.00"));
  EXPECT_THAT(svg, HasSubstr("stroke=\"green\""));
  EXPECT_THAT(svg, HasSubstr("stroke=\"red\""));
}

}  // namespace

}  // namespace tarvolo
