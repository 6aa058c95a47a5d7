// SPDX-License-Identifier: MIT
#include "canvas/frame_rate.h"

#include <gtest/gtest.h>

namespace canvas {
namespace {

// Rates are ratios of whole frame counts to exact millisecond spans.
constexpr double kTolerance = 1e-9;

using Clock = FrameRateMeter::Clock;
using std::chrono::milliseconds;

Clock::time_point at(milliseconds since) { return Clock::time_point{} + since; }

// Frames every `every`, from time 0 up to and including `last`.
FrameRateMeter steady(milliseconds every, milliseconds last) {
  FrameRateMeter meter;
  for (milliseconds t{0}; t <= last; t += every) {
    meter.frameRendered(at(t));
  }
  return meter;
}

TEST(FrameRateMeter, NoFramesNoRate) {
  const FrameRateMeter meter;
  EXPECT_EQ(meter.perSecond(at(milliseconds{5000})), 0);
}

struct RateRow {
  const char* name;
  milliseconds every;
  milliseconds last;
  milliseconds now;
  double perSecond;
};

const RateRow kRows[] = {
    // The last second holds the frames after now - 1 s: 100 frames at 10 ms.
    {"SteadyHundred", milliseconds{10}, milliseconds{2990}, milliseconds{2990}, 100},
    // Frames at 16 k ms, k = 0 to 250; after 3000 ms: k = 188 to 250.
    {"SteadySixtyish", milliseconds{16}, milliseconds{4000}, milliseconds{4000}, 63},
    // Within the first second: frames between the first and the latest, over their span.
    {"FirstHalfSecond", milliseconds{10}, milliseconds{500}, milliseconds{500}, 100},
    {"OneFrameOnly", milliseconds{10}, milliseconds{0}, milliseconds{0}, 0},
    // Rendering stopped: the rate falls as the last second empties.
    {"StoppedHalfASecondAgo", milliseconds{10}, milliseconds{2990}, milliseconds{3490}, 50},
    {"StoppedLongAgo", milliseconds{10}, milliseconds{2990}, milliseconds{9000}, 0},
};

TEST(FrameRateMeter, RateOverTheLastSecond) {
  for (const RateRow& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(steady(row.every, row.last).perSecond(at(row.now)), row.perSecond, kTolerance);
  }
}

TEST(FrameRateMeter, ReadingFollowsAChangeOfPace) {
  FrameRateMeter meter;
  milliseconds t{0};
  for (; t < milliseconds{3000}; t += milliseconds{10}) {
    meter.frameRendered(at(t));
  }
  for (; t < milliseconds{6000}; t += milliseconds{40}) {
    meter.frameRendered(at(t));
  }
  EXPECT_NEAR(meter.perSecond(at(t - milliseconds{40})), 25, kTolerance);
}

}  // namespace
}  // namespace canvas
