// SPDX-License-Identifier: MIT
#include "canvas/sample_choice.h"

#include "canvas/error.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace canvas {
namespace {

using Seconds = SampleChoice::Seconds;

constexpr double kSixtyHertz = 1.0 / 60;

/// What a frame's work takes, in seconds, drawn with a given sample count; the frame's number
/// lets a load change during a run.
using Load = std::function<double(int samples, int tick)>;

/// A load that depends on the sample count only: seconds by count.
Load byCount(std::map<int, double> seconds) {
  return [seconds](int samples, int) { return seconds.at(samples); };
}

struct Outcome {
  int finalSamples;
  int changes;  // how often the count changed
};

/// Feeds `ticks` ticks of `load` to `choice`, from tick number `first` on.
Outcome fly(SampleChoice& choice, const Load& load, int ticks, int first = 0) {
  int changes = 0;
  for (int t = first; t < first + ticks; ++t) {
    const int before = choice.samples();
    choice.frameWorked(Seconds(load(before, t)));
    changes += choice.samples() != before ? 1 : 0;
  }
  return {choice.samples(), changes};
}

// Loads as milliseconds a tick against the 60 Hz interval (16.7 ms): the four-sample
// figures of llvmpipe at the design size (3 ms) and at 1920 x 1080 on four cores (30 ms,
// 9 ms with one sample), and the band between fitting with a margin and not fitting.
struct ChoiceRow {
  const char* name;
  std::vector<int> counts;
  std::map<int, double> load;
  int expected;
  int changes;
};

const ChoiceRow kChoiceRows[] = {
    {"FastTicksKeepFour", {4, 1}, {{4, 0.003}, {1, 0.002}}, 4, 0},
    {"SlowTicksDropToOne", {4, 1}, {{4, 0.030}, {1, 0.009}}, 1, 1},
    {"FourWithoutMarginDropsToOne", {4, 1}, {{4, 0.014}, {1, 0.005}}, 1, 1},
    {"MostThatFitsOfThree", {1, 4, 2}, {{4, 0.020}, {2, 0.012}, {1, 0.006}}, 2, 1},
    {"TwoWithoutMarginGoesOnToOne", {4, 2, 1}, {{4, 0.030}, {2, 0.015}, {1, 0.008}}, 1, 2},
    {"TooSlowEvenWithOneStaysAtOne", {4, 1}, {{4, 0.090}, {1, 0.040}}, 1, 1},
    {"OnlyOneCountOffered", {1}, {{1, 0.050}}, 1, 0},
    {"ACountOfferedTwiceIsTriedOnce", {4, 1, 4}, {{4, 0.030}, {1, 0.009}}, 1, 1},
};

class SampleChoiceTable : public ::testing::TestWithParam<ChoiceRow> {};

TEST_P(SampleChoiceTable, SettlesOnTheMostSamplesThatFitAndStays) {
  const ChoiceRow& row = GetParam();
  SampleChoice choice(row.counts, Seconds(kSixtyHertz));
  const Outcome run = fly(choice, byCount(row.load), 3000);
  EXPECT_EQ(run.finalSamples, row.expected);
  EXPECT_EQ(run.changes, row.changes);
}

INSTANTIATE_TEST_SUITE_P(Loads, SampleChoiceTable, ::testing::ValuesIn(kChoiceRows),
                         [](const ::testing::TestParamInfo<ChoiceRow>& row) {
                           return std::string(row.param.name);
                         });

TEST(SampleChoice, StartsWithTheMostSamples) {
  const SampleChoice choice({1, 4}, Seconds(kSixtyHertz));
  EXPECT_EQ(choice.samples(), 4);
}

TEST(SampleChoice, SlowTicksNowAndThenChangeNothing) {
  // Every fifth tick takes three intervals (another program's burst); the median stays low.
  SampleChoice choice({4, 1}, Seconds(kSixtyHertz));
  const Outcome run = fly(choice, [](int, int t) { return t % 5 == 0 ? 0.050 : 0.004; }, 3000);
  EXPECT_EQ(run.finalSamples, 4);
  EXPECT_EQ(run.changes, 0);
}

TEST(SampleChoice, NoBackAndForthUnderAJitteringLoadAtTheLimit) {
  // Four samples about at the interval, each tick off by up to a fifth either way.
  SampleChoice choice({4, 1}, Seconds(kSixtyHertz));
  unsigned state = 12345;
  const Outcome run = fly(
      choice,
      [&](int samples, int) {
        state = state * 1103515245u + 12345u;
        const double jitter = 0.8 + 0.4 * static_cast<double>((state >> 16) % 1000) / 1000.0;
        return (samples == 4 ? 0.016 : 0.0055) * jitter;
      },
      6000);
  EXPECT_EQ(run.finalSamples, 1);
  EXPECT_EQ(run.changes, 1);
}

TEST(SampleChoice, AResizeChoosesAgain) {
  SampleChoice choice({4, 1}, Seconds(kSixtyHertz));
  // Large: four samples cannot keep up.
  ASSERT_EQ(fly(choice, byCount({{4, 0.030}, {1, 0.009}}), 500).finalSamples, 1);
  // Back at a small size: four samples again, and they stay.
  choice.resized();
  EXPECT_EQ(choice.samples(), 4);
  const Outcome small = fly(choice, byCount({{4, 0.003}, {1, 0.002}}), 2000);
  EXPECT_EQ(small.finalSamples, 4);
  EXPECT_EQ(small.changes, 0);
  // Large again: one sample again.
  choice.resized();
  EXPECT_EQ(fly(choice, byCount({{4, 0.030}, {1, 0.009}}), 500).finalSamples, 1);
}

TEST(SampleChoice, ResizesInARowKeepFourWhileTheyLast) {
  SampleChoice choice({4, 1}, Seconds(kSixtyHertz));
  for (int i = 0; i < 100; ++i) {
    choice.resized();
    fly(choice, byCount({{4, 0.030}, {1, 0.009}}), 10);
    ASSERT_EQ(choice.samples(), 4) << "after resize " << i;
  }
}

TEST(SampleChoice, FourSamplesComeBackWhenTheLoadGoesAway) {
  SampleChoice choice({4, 1}, Seconds(kSixtyHertz));
  // Other programs take the processors: four samples take 20 ms, one 6 ms.
  ASSERT_EQ(fly(choice, byCount({{4, 0.020}, {1, 0.006}}), 1000).finalSamples, 1);
  // They end: everything takes two fifths of that; four samples fit well.
  const Outcome after = fly(choice, byCount({{4, 0.008}, {1, 0.0024}}), 1000);
  EXPECT_EQ(after.finalSamples, 4);
  EXPECT_EQ(after.changes, 1);
}

TEST(SampleChoice, FourComeBackOnlyWellWithinTheIntervalNotAtTheFitShare) {
  SampleChoice choice({4, 1}, Seconds(kSixtyHertz));
  ASSERT_EQ(fly(choice, byCount({{4, 0.020}, {1, 0.006}}), 1000).finalSamples, 1);
  // The load eases until four would take 12 ms, 72 % of the interval: they would fit with
  // the margin of a first choice, but a count given up comes back only under 60 %, so a
  // load that stays near the margin never swaps the count to and fro.
  const Outcome eased = fly(choice, byCount({{4, 0.012}, {1, 0.0036}}), 2000);
  EXPECT_EQ(eased.finalSamples, 1);
  EXPECT_EQ(eased.changes, 0);
}

TEST(SampleChoice, AResizeForgetsThatFewerSamplesGainedNothing) {
  SampleChoice choice({4, 1}, Seconds(kSixtyHertz));
  // A busy moment: one sample takes as long as four, so four are kept.
  ASSERT_EQ(fly(choice, byCount({{4, 0.030}, {1, 0.030}}), 500).finalSamples, 4);
  // A new size where four fit at first, then cannot keep up while one sample does.
  choice.resized();
  ASSERT_EQ(fly(choice, byCount({{4, 0.005}, {1, 0.002}}), 500).finalSamples, 4);
  EXPECT_EQ(fly(choice, byCount({{4, 0.030}, {1, 0.009}}), 500).finalSamples, 1);
}

TEST(SampleChoice, TheFramesWhileTheDriverMakesItsBuffersAreNotCounted) {
  // At the start, after a change of count and after a resize the driver makes its buffers:
  // 5 frames are not counted, then the median of 30 judges the count.
  SampleChoice choice({4, 1}, Seconds(kSixtyHertz));
  const Load fourTooSlow = byCount({{4, 0.030}, {1, 0.009}});
  EXPECT_EQ(fly(choice, fourTooSlow, 34).finalSamples, 4);
  EXPECT_EQ(fly(choice, fourTooSlow, 1).finalSamples, 1);
  // One sample gains nothing here: the trial of one ends after as many frames.
  const Load noGain = byCount({{4, 0.030}, {1, 0.030}});
  EXPECT_EQ(fly(choice, noGain, 34).finalSamples, 1);
  EXPECT_EQ(fly(choice, noGain, 1).finalSamples, 4);
  ASSERT_EQ(fly(choice, noGain, 100).finalSamples, 4);
  choice.resized();
  EXPECT_EQ(fly(choice, fourTooSlow, 34).finalSamples, 4);
  EXPECT_EQ(fly(choice, fourTooSlow, 1).finalSamples, 1);
}

TEST(SampleChoice, KeepsFourWhenAChosenFourStillJustFits) {
  // Four fitted with a margin; a later load brings it just under the interval: kept.
  SampleChoice choice({4, 1}, Seconds(kSixtyHertz));
  ASSERT_EQ(fly(choice, byCount({{4, 0.005}, {1, 0.002}}), 500).finalSamples, 4);
  const Outcome loaded = fly(choice, byCount({{4, 0.016}, {1, 0.005}}), 2000);
  EXPECT_EQ(loaded.finalSamples, 4);
  EXPECT_EQ(loaded.changes, 0);
  // Beyond the interval it gives way.
  EXPECT_EQ(fly(choice, byCount({{4, 0.025}, {1, 0.007}}), 500).finalSamples, 1);
}

TEST(SampleChoice, TheIntervalIsTheDisplaysOrThatOfSixtyHertz) {
  EXPECT_EQ(SampleChoice({4, 1}, Seconds(1.0 / 144)).interval().count(), 1.0 / 144);
  EXPECT_EQ(SampleChoice({4, 1}, Seconds(0)).interval().count(), kSixtyHertz);
}

TEST(SampleChoice, WorkJudgedAgainstAFasterDisplaysInterval) {
  // At 144 Hz (6.9 ms) four samples' 6 ms of work have no margin; one sample's 2 ms do.
  SampleChoice choice({4, 1}, Seconds(1.0 / 144));
  EXPECT_EQ(fly(choice, byCount({{4, 0.006}, {1, 0.002}}), 2000).finalSamples, 1);
}

TEST(SampleChoice, RefusesNoCountsOrCountsBelowOne) {
  EXPECT_THROW(SampleChoice({}, Seconds(kSixtyHertz)), Error);
  EXPECT_THROW(SampleChoice({4, 0}, Seconds(kSixtyHertz)), Error);
}

struct ThreadsRow {
  const char* name;
  double pixels;
  int cores;
  double hertz;  // 0: none given
  int expected;
};

// The work of a frame that covers the screen, kSmoothedMsPerMegapixel (5 ms) a megapixel,
// within 70 % of the refresh interval (11.67 ms at 60 Hz), a thread a processor at most and
// at least one.
const ThreadsRow kThreadsRows[] = {
    {"DesignSizeOne", 651.0 * 291, 15, 60, 1},                // 0.95 ms of 11.67
    {"FullHdOne", 1920.0 * 1080, 15, 60, 1},                  // 10.4 ms
    {"WideQuadHdTwo", 2560.0 * 1440, 15, 60, 2},              // 18.4 ms
    {"FullHdOnOneCoreOne", 1920.0 * 1080, 1, 60, 1},          // no more than the cores
    {"FullHdAt144HertzThree", 1920.0 * 1080, 15, 144, 3},     // 10.4 of 4.86 ms: 2.13
    {"UltraHdFour", 3840.0 * 2160, 15, 60, 4},                // 41.5 ms: 3.56
    {"UltraHdOnTwoCoresTwo", 3840.0 * 2160, 2, 60, 2},        //
    {"NoIntervalCountsSixtyHertz", 3840.0 * 2160, 15, 0, 4},  //
    {"NoPixelsOne", 0, 15, 60, 1},                            //
    {"NoCoresOne", 1920.0 * 1080, 0, 60, 1},                  //
    {"JustOverOneThread", 2.34e6, 15, 60, 2},                 // 11.70 ms of 11.67
    {"JustUnderOneThread", 2.33e6, 15, 60, 1},                // 11.65 ms
};

TEST(RasterThreads, AsFewAsAFrameOfTheScreenNeedsWithinMostOfTheInterval) {
  for (const ThreadsRow& row : kThreadsRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(rasterThreads(row.pixels, row.cores, Seconds(row.hertz > 0 ? 1 / row.hertz : 0)),
              row.expected);
  }
}

}  // namespace
}  // namespace canvas
