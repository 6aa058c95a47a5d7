// SPDX-License-Identifier: MIT
#include "canvas/frame_pacing.h"

#include "canvas/error.h"
#include "canvas/sample_choice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace canvas {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;
using Duration = Clock::duration;

// A 60 Hz display's interval, as the canvas hands it over: 16.666666 ms in nanoseconds.
constexpr Duration kInterval = 16'666'666ns;

/// A loop like the canvas's on a clock of its own: each frame's work takes work(n); the
/// loop waits until the time FrameTimes answers (nothing waits when that has passed); the
/// present takes present(t), the time from the start of the present to its end (a copy, or
/// a window system that waits for the display). Records when each present began and the
/// work FrameTimes reported.
struct SimulatedLoop {
  FrameTimes times;
  Clock::time_point now{};  // the loop's clock
  std::vector<Clock::time_point> presents;
  std::vector<Duration> works;

  explicit SimulatedLoop(std::optional<Duration> pacing) : times(pacing) {}

  void run(int frames, const std::function<Duration(int)>& work,
           const std::function<Duration(Clock::time_point)>& present) {
    for (int n = 0; n < frames; ++n) {
      now += work(n);
      now = std::max(now, times.drawn(now));
      presents.push_back(now);
      now += present(now);
      if (const auto w = times.presented(now)) {
        works.push_back(*w);
      }
    }
  }
};

Duration constant(Duration d, int) { return d; }
Duration instant(Clock::time_point) { return 0ns; }

/// A present that waits for the next refresh of a display refreshing every `refresh` from
/// time 0, as vsync and Wayland compositors do.
std::function<Duration(Clock::time_point)> waitsForTheDisplay(Duration refresh) {
  return [refresh](Clock::time_point at) {
    const Duration since = at.time_since_epoch() % refresh;
    return refresh - since;
  };
}

TEST(FramePacer, FramesNeverComeFasterThanTheInterval) {
  for (const Duration work : {0ns, Duration(1ms), Duration(5ms), Duration(16ms)}) {
    SCOPED_TRACE(work.count());
    SimulatedLoop loop(kInterval);
    loop.run(600, [&](int n) { return constant(work, n); }, instant);
    for (std::size_t i = 1; i < loop.presents.size(); ++i) {
      ASSERT_EQ(loop.presents[i] - loop.presents[i - 1], kInterval) << "frame " << i;
    }
  }
}

TEST(FramePacer, AFrameThatTookLongerIsNotDelayedFurther) {
  // Work of 25 ms, 1.5 intervals: every frame goes as soon as it is drawn.
  SimulatedLoop loop(kInterval);
  loop.run(100, [](int) { return Duration(25ms); }, [](Clock::time_point) { return 2ms; });
  for (std::size_t i = 1; i < loop.presents.size(); ++i) {
    ASSERT_EQ(loop.presents[i] - loop.presents[i - 1], 27ms) << "frame " << i;
  }
}

TEST(FramePacer, NoBurstAfterALateFrame) {
  // One frame of 100 ms among fast ones: the ones after it keep the interval between them
  // instead of catching up on the refreshes missed.
  SimulatedLoop loop(kInterval);
  loop.run(60, [](int n) { return n == 30 ? Duration(100ms) : Duration(2ms); }, instant);
  EXPECT_EQ(loop.presents[30] - loop.presents[29], 100ms);
  for (std::size_t i = 31; i < loop.presents.size(); ++i) {
    ASSERT_EQ(loop.presents[i] - loop.presents[i - 1], kInterval) << "frame " << i;
  }
}

TEST(FramePacer, TheFirstFrameAndTheFirstAfterARestartGoAtOnce) {
  FramePacer pacer(kInterval);
  const Clock::time_point start{1s};
  EXPECT_EQ(pacer.presentAt(start), start);
  EXPECT_EQ(pacer.presentAt(start + 1ms), start + kInterval);
  pacer.restart();
  EXPECT_EQ(pacer.presentAt(start + 20ms), start + 20ms);
  EXPECT_EQ(pacer.presentAt(start + 21ms), start + 20ms + kInterval);
}

TEST(FramePacer, AWaitThatEndsLateDoesNotAddUp) {
  // The loop's sleep ends 0.3 ms after the time asked: over 600 frames the presents still
  // keep 60 a second, not 600 × 0.3 ms more.
  FrameTimes times(kInterval);
  Clock::time_point now{};
  Clock::time_point first{};
  for (int n = 0; n < 600; ++n) {
    now += 2ms;
    const Clock::time_point at = times.drawn(now);
    now = std::max(now, at + 300us);
    if (n == 0) {
      first = at;
    }
    times.presented(now);
    if (n == 599) {
      EXPECT_EQ(at - first, 599 * kInterval);
    }
  }
}

TEST(FramePacer, UnpacedFramesGoAsSoonAsTheyAreDrawn) {
  SimulatedLoop loop(std::nullopt);
  loop.run(10, [](int) { return Duration(1ms); }, instant);
  EXPECT_EQ(loop.presents.back() - loop.presents.front(), 9ms);
}

TEST(FramePacer, RefusesAnIntervalThatIsNotPositive) {
  EXPECT_THROW(FramePacer(0ns), Error);
  EXPECT_THROW(FramePacer(-1ms), Error);
}

TEST(FrameTimes, WorkIsFromThePresentToTheFrameDrawnWithoutTheWaits) {
  // 3 ms of work a frame, paced and behind a present that waits for a 60 Hz display: each
  // frame takes an interval, of which 3 ms are its work.
  SimulatedLoop loop(kInterval);
  loop.run(120, [](int) { return Duration(3ms); }, waitsForTheDisplay(kInterval));
  ASSERT_EQ(loop.works.size(), 119u);
  for (const Duration w : loop.works) {
    ASSERT_EQ(w, 3ms);
  }
}

TEST(FrameTimes, NoWorkIsReportedForTheFirstFrameAfterARestart) {
  FrameTimes times(std::nullopt);
  times.drawn(Clock::time_point{5ms});
  EXPECT_FALSE(times.presented(Clock::time_point{6ms}));
  times.drawn(Clock::time_point{10ms});
  EXPECT_EQ(times.presented(Clock::time_point{11ms}), 4ms);
  times.restart();
  times.drawn(Clock::time_point{100ms});
  EXPECT_FALSE(times.presented(Clock::time_point{101ms}));
}

// The sample choice fed the way the canvas feeds it: the waits (pacing, a display that
// paces the presents) never count as work.
struct PacedChoiceRow {
  const char* name;
  bool presentWaits;  // the window system waits for the display in the present
  Duration fourWork;  // a frame's work with four samples
  Duration oneWork;   // and with one
  int expected;
  int changes;
};

const PacedChoiceRow kPacedChoiceRows[] = {
    {"LightWorkKeepsFourWhereThePresentWaits", true, 3ms, 2ms, 4, 0},
    {"LightWorkKeepsFourWhereTheCanvasPaces", false, 3ms, 2ms, 4, 0},
    {"WorkNearTheIntervalKeepsFourNoMore", true, 12ms, 4ms, 4, 0},
    {"HeavyWorkDropsToOneWhereThePresentWaits", true, 30ms, 9ms, 1, 1},
    {"HeavyWorkDropsToOneWhereTheCanvasPaces", false, 30ms, 9ms, 1, 1},
};

class PacedChoiceTable : public ::testing::TestWithParam<PacedChoiceRow> {};

TEST_P(PacedChoiceTable, TheChoiceJudgesTheWorkNotTheWait) {
  const PacedChoiceRow& row = GetParam();
  SampleChoice choice({4, 1}, std::chrono::duration<double>(kInterval));
  SimulatedLoop loop(kInterval);
  int changes = 0;
  for (int n = 0; n < 30 * 60; ++n) {  // 30 s of frames at 60 a second
    const int before = choice.samples();
    const std::size_t reported = loop.works.size();
    loop.run(
        1, [&](int) { return before == 4 ? row.fourWork : row.oneWork; },
        row.presentWaits ? waitsForTheDisplay(kInterval) : instant);
    if (loop.works.size() > reported) {
      choice.frameWorked(loop.works.back());
    }
    changes += choice.samples() != before ? 1 : 0;
  }
  EXPECT_EQ(choice.samples(), row.expected);
  EXPECT_EQ(changes, row.changes);
}

INSTANTIATE_TEST_SUITE_P(Loads, PacedChoiceTable, ::testing::ValuesIn(kPacedChoiceRows),
                         [](const ::testing::TestParamInfo<PacedChoiceRow>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace canvas
