// SPDX-License-Identifier: MIT
#include "canvas/frame_pacing.h"

#include "canvas/error.h"
#include "canvas/sample_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace canvas {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;
using Duration = Clock::duration;

// A 60 Hz display's interval as the canvas hands it over: 16.666667 ms, rounded up.
constexpr Duration kInterval = 16'666'667ns;

/// The time of tick `k` after the first present, computed apart from the pacer: k / 60 s,
/// rounded up to the nanosecond.
Duration tickTime(std::int64_t k) { return Duration((k * 1'000'000'000 + 59) / 60); }

/// A refresh interval of `hertz`, as the canvas hands it over (rounded up to the nanosecond).
Duration refreshOf(double hertz) {
  return Duration(static_cast<Duration::rep>(std::ceil(1e9 / hertz)));
}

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

TEST(FramePacer, PresentsComeOnTheTicksOfASixtyHertzClock) {
  // Whatever the refresh faster than the ticks, the n-th present after the first comes n/60 s
  // after it, to the nanosecond, and not before.
  for (const double hertz : {60.0, 75.0, 120.0, 144.0, 165.0, 240.0}) {
    for (const Duration work : {0ns, Duration(1ms), Duration(5ms), Duration(16ms)}) {
      SCOPED_TRACE(testing::Message() << hertz << " Hz, work " << work.count() << " ns");
      SimulatedLoop loop(refreshOf(hertz));
      loop.run(600, [&](int n) { return constant(work, n); }, instant);
      for (std::size_t i = 1; i < loop.presents.size(); ++i) {
        ASSERT_EQ(loop.presents[i] - loop.presents[0], tickTime(static_cast<std::int64_t>(i)))
            << "present " << i;
      }
    }
  }
}

TEST(FramePacer, AFrameThatTookLongerIsNotDelayedFurther) {
  // Work of 25 ms, 1.5 ticks: every frame goes as soon as it is drawn.
  for (const double hertz : {60.0, 144.0}) {
    SCOPED_TRACE(hertz);
    SimulatedLoop loop(refreshOf(hertz));
    loop.run(100, [](int) { return Duration(25ms); }, [](Clock::time_point) { return 2ms; });
    for (std::size_t i = 1; i < loop.presents.size(); ++i) {
      ASSERT_EQ(loop.presents[i] - loop.presents[i - 1], 27ms) << "frame " << i;
    }
  }
}

TEST(FramePacer, NoBurstAfterALateFrame) {
  // One frame of 100 ms among fast ones: the ones after it keep the ticks from it instead of
  // catching up on the ticks missed.
  SimulatedLoop loop(refreshOf(144));
  loop.run(60, [](int n) { return n == 30 ? Duration(100ms) : Duration(2ms); }, instant);
  EXPECT_EQ(loop.presents[30] - loop.presents[29], 100ms);
  for (std::size_t i = 31; i < loop.presents.size(); ++i) {
    ASSERT_EQ(loop.presents[i] - loop.presents[30], tickTime(static_cast<std::int64_t>(i - 30)))
        << "frame " << i;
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

TEST(FramePacer, FramesReadyJustOnTheirTicksGoOnThem) {
  // Ready at the very nanosecond of its tick, a frame is on time: the schedule keeps
  // counting from the first present.
  FramePacer pacer(refreshOf(144));
  const Clock::time_point start{1s};
  EXPECT_EQ(pacer.presentAt(start), start);
  for (std::int64_t k = 1; k <= 600; ++k) {
    ASSERT_EQ(pacer.presentAt(start + tickTime(k)), start + tickTime(k)) << "tick " << k;
  }
}

TEST(FramePacer, BackFromASlowerScreenTheTicksCountFromTheLastPresent) {
  // Ten presents a refresh of 50 Hz, then a screen of 144 Hz: the presents after go a tick
  // apart from the last one on the slow screen, with no burst for the ticks it missed.
  FramePacer pacer(refreshOf(50));
  const Clock::time_point start{1s};
  Clock::time_point last = pacer.presentAt(start);
  for (int n = 1; n < 10; ++n) {
    last = pacer.presentAt(last + 1ms);
    ASSERT_EQ(last, start + n * 20ms);
  }
  pacer.setRefresh(refreshOf(144));
  for (std::int64_t k = 1; k <= 10; ++k) {
    ASSERT_EQ(pacer.presentAt(last + tickTime(k - 1) + 1ms), last + tickTime(k)) << "tick " << k;
  }
}

TEST(FramePacer, AWaitThatEndsLateDoesNotAddUp) {
  // The loop's sleep ends 0.3 ms after the time asked: over 600 frames the presents still
  // keep 60 a second, not 600 × 0.3 ms more.
  FrameTimes times(refreshOf(144));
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
      EXPECT_EQ(at - first, tickTime(599));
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
  FramePacer pacer(kInterval);
  EXPECT_THROW(pacer.setRefresh(0ns), Error);
  EXPECT_EQ(pacer.refresh(), kInterval);
}

TEST(FramePacer, TheIntervalIsTheTickOrTheRefreshOfASlowerScreen) {
  const std::pair<double, Duration> rows[] = {
      {144, tickTime(1)},        {60, tickTime(1)},    {75, tickTime(1)},
      {59.94, refreshOf(59.94)}, {50, Duration(20ms)},
  };
  for (const auto& [hertz, interval] : rows) {
    SCOPED_TRACE(hertz);
    EXPECT_EQ(FramePacer(refreshOf(hertz)).interval(), interval);
    // The sample choice judges a frame's work against the same interval.
    EXPECT_NEAR(workInterval(std::chrono::duration<double>(1 / hertz)).count(),
                std::chrono::duration<double>(interval).count(), 1e-9);
  }
}

/// A screen as the flight sees it: its refresh interval, and the time of one of its
/// refreshes (the others are whole intervals from it).
struct Screen {
  Duration refresh;
  Duration phase = 0ns;

  /// The first refresh at or after `t`.
  Clock::time_point refreshFrom(Clock::time_point t) const {
    const Duration since = t.time_since_epoch() - phase;
    const auto n = (since.count() + refresh.count() - 1) / refresh.count();
    return Clock::time_point{phase + n * refresh};
  }
};

/// How a present meets the display.
enum class Present {
  kAtOnce,        // no vsync (Xvfb, X11 without a compositor): on screen as it is made
  kQueued,        // vsync, returns at once (Mesa's swap with a free buffer)
  kWaitsForShow,  // vsync, returns at the refresh that shows it (a compositor's frame callback)
};

/// One flight on the canvas's loop: the screen is first `first`, from `moveAt` on `second`
/// (the canvas reads the screen at each present); each frame's work takes `work`; each wait
/// for the pacer's time ends up to `lateBy` late (a pseudo-random share). Records when each
/// present began and the refresh at which each was first shown.
struct Flight {
  Flight(Screen before, Screen after) : first(before), second(after) {}

  Screen first;
  Screen second;
  Clock::time_point moveAt = Clock::time_point::max();
  Present present = Present::kQueued;
  Duration work = 2ms;
  Duration lateBy = 200us;
  bool paced = true;

  std::vector<Clock::time_point> presents;
  std::vector<Clock::time_point> shown;  // the refresh that first shows each present

  const Screen& screenAt(Clock::time_point t) const { return t < moveAt ? first : second; }

  /// Runs frames until `seconds` of the flight's clock have passed.
  void fly(Duration seconds) {
    FrameTimes times(paced ? std::optional<Duration>(first.refresh) : std::nullopt);
    std::uint32_t random = 12345;
    Clock::time_point now{};
    while (now < Clock::time_point{seconds}) {
      now += work;
      times.setRefresh(screenAt(now).refresh);
      const Clock::time_point at = times.drawn(now);
      if (at > now) {
        random = random * 1664525u + 1013904223u;  // the sleep ends late by a share of lateBy
        now = at + lateBy * (random >> 16) / 65536;
      }
      presents.push_back(now);
      const Clock::time_point on =
          present == Present::kAtOnce ? now : screenAt(now).refreshFrom(now);
      shown.push_back(on);
      if (present == Present::kWaitsForShow) {
        now = on;
      }
      times.presented(now);
    }
  }

  /// The refreshes each present stayed on screen, for presents shown from `from` to `to` on
  /// a screen refreshing every `refresh`.
  std::vector<std::int64_t> refreshesShown(Clock::time_point from, Clock::time_point to,
                                           Duration refresh) const {
    std::vector<std::int64_t> counts;
    for (std::size_t i = 1; i < shown.size(); ++i) {
      if (shown[i - 1] >= from && shown[i] < to) {
        counts.push_back((shown[i] - shown[i - 1]) / refresh);
      }
    }
    return counts;
  }
};

constexpr Duration kTenSeconds = 10s;

TEST(FramePacer, SixtyTicksASecondOnEveryScreen) {
  // 600 ticks in 10 s, ± 1, however the present meets a display of any of these rates.
  for (const double hertz : {60.0, 75.0, 120.0, 144.0, 165.0, 59.94}) {
    for (const Present present : {Present::kAtOnce, Present::kQueued, Present::kWaitsForShow}) {
      for (const Duration phase : {0ns, Duration(1ms), Duration(3500us)}) {
        SCOPED_TRACE(testing::Message()
                     << hertz << " Hz, present kind " << static_cast<int>(present) << ", phase "
                     << phase.count() << " ns");
        Flight flight({refreshOf(hertz), phase}, {refreshOf(hertz), phase});
        flight.present = present;
        flight.fly(kTenSeconds);
        EXPECT_NEAR(static_cast<double>(flight.presents.size()), 600, 1);
      }
    }
  }
}

// Each tick stays on screen for whole refreshes, in the even pattern of the screen's rate:
// at 120 Hz 2 each; at 144 Hz 2 or 3 (12 refreshes for 5 ticks, never two 3 in a row); at
// 165 Hz 3 or 2 (never two 2 in a row); at 75 Hz 1 or 2 (never two 2 in a row).
struct CadenceRow {
  const char* name;
  double hertz;
  std::int64_t fewest;
  std::int64_t most;
  std::int64_t neverTwiceInARow;  // 0: no such count
};

const CadenceRow kCadenceRows[] = {
    {"Sixty", 60, 1, 1, 0},
    {"SeventyFive", 75, 1, 2, 2},
    {"HundredTwenty", 120, 2, 2, 0},
    {"HundredFortyFour", 144, 2, 3, 3},
    {"HundredSixtyFive", 165, 2, 3, 2},
};

class CadenceTable : public ::testing::TestWithParam<CadenceRow> {};

TEST_P(CadenceTable, EachTickIsShownForTheSameWholeRefreshes) {
  const CadenceRow& row = GetParam();
  const Duration refresh = refreshOf(row.hertz);
  // The display's refreshes at a few phases to the ticks, each at least a wait's lateness
  // from a tick's time where the refresh is a whole share of the tick.
  for (const Duration phase : {Duration(1ms), Duration(2500us), Duration(4200us)}) {
    for (const Present present : {Present::kQueued, Present::kWaitsForShow}) {
      SCOPED_TRACE(testing::Message() << "phase " << phase.count() << " ns, present kind "
                                      << static_cast<int>(present));
      Flight flight({refresh, phase}, {refresh, phase});
      flight.present = present;
      flight.fly(kTenSeconds);
      const std::vector<std::int64_t> counts =
          flight.refreshesShown(Clock::time_point{}, Clock::time_point::max(), refresh);
      ASSERT_GT(counts.size(), 590u);
      std::int64_t sum = 0;
      for (std::size_t i = 0; i < counts.size(); ++i) {
        ASSERT_GE(counts[i], row.fewest) << "tick " << i;
        ASSERT_LE(counts[i], row.most) << "tick " << i;
        if (i > 0 && row.neverTwiceInARow != 0) {
          ASSERT_FALSE(counts[i] == row.neverTwiceInARow && counts[i - 1] == counts[i])
              << "tick " << i;
        }
        sum += counts[i];
      }
      // On average the refresh rate over the tick rate: 2.4 refreshes a tick at 144 Hz.
      EXPECT_NEAR(static_cast<double>(sum) / static_cast<double>(counts.size()), row.hertz / 60,
                  0.01);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, CadenceTable, ::testing::ValuesIn(kCadenceRows),
                         [](const ::testing::TestParamInfo<CadenceRow>& row) {
                           return std::string(row.param.name);
                         });

TEST(FramePacer, AMoveBetweenScreensOfSixtyAndHundredFortyFourHertzKeepsTheTicks) {
  // Moved after 5 s either way, the flight keeps 60 ticks a second, and each tick is shown
  // for the refreshes of the screen it is on from the move on.
  const Screen sixty{refreshOf(60), 1ms};
  const Screen fast{refreshOf(144), 2500us};
  const Clock::time_point move{5s};
  for (const bool toFast : {true, false}) {
    for (const Present present : {Present::kQueued, Present::kWaitsForShow}) {
      SCOPED_TRACE(testing::Message() << (toFast ? "60 to 144 Hz" : "144 to 60 Hz")
                                      << ", present kind " << static_cast<int>(present));
      Flight flight(toFast ? sixty : fast, toFast ? fast : sixty);
      flight.moveAt = move;
      flight.present = present;
      flight.fly(kTenSeconds);
      EXPECT_NEAR(static_cast<double>(flight.presents.size()), 600, 1);
      const auto before =
          std::ranges::count_if(flight.presents, [&](Clock::time_point t) { return t < move; });
      EXPECT_NEAR(static_cast<double>(before), 300, 1);
      const Duration after = flight.second.refresh;
      const std::vector<std::int64_t> counts =
          flight.refreshesShown(move + 100ms, Clock::time_point::max(), after);
      ASSERT_GT(counts.size(), 280u);
      for (const std::int64_t c : counts) {
        ASSERT_TRUE(toFast ? (c == 2 || c == 3) : c == 1) << c;
      }
    }
  }
}

TEST(FramePacer, AScreenSlowerThanTheTicksGetsAPresentARefreshFromTheMoveOn) {
  // From 60 Hz to 50 Hz after 5 s: 300 presents, then 250, each shown for one refresh.
  const Clock::time_point move{5s};
  for (const Present present : {Present::kAtOnce, Present::kQueued, Present::kWaitsForShow}) {
    SCOPED_TRACE(static_cast<int>(present));
    Flight flight({refreshOf(60), 1ms}, {refreshOf(50), 1ms});
    flight.moveAt = move;
    flight.present = present;
    flight.fly(kTenSeconds);
    EXPECT_NEAR(static_cast<double>(flight.presents.size()), 550, 1);
    for (std::size_t i = 1; i < flight.presents.size(); ++i) {
      if (flight.presents[i - 1] > move) {
        // (Less a wait's lateness: the one before may have ended late.)
        ASSERT_GE(flight.presents[i] - flight.presents[i - 1], 20ms - flight.lateBy)
            << "present " << i;
      }
    }
  }
}

TEST(FramePacer, AMachineThatCannotKeepUpKeepsItsOwnRate) {
  // Work of 20 ms and 31 ms a frame on a 144 Hz screen: the pacer never holds a frame, so
  // the flight runs as fast as it would unpaced, and slower than the ticks.
  for (const Duration work : {Duration(20ms), Duration(31ms)}) {
    for (const Present present : {Present::kAtOnce, Present::kQueued, Present::kWaitsForShow}) {
      SCOPED_TRACE(testing::Message()
                   << work.count() << " ns, present kind " << static_cast<int>(present));
      const Screen screen{refreshOf(144), 1ms};
      Flight paced(screen, screen);
      paced.present = present;
      paced.work = work;
      Flight unpaced = paced;
      unpaced.paced = false;
      paced.fly(kTenSeconds);
      unpaced.fly(kTenSeconds);
      EXPECT_EQ(paced.presents, unpaced.presents);
      EXPECT_LT(paced.presents.size(), 600u);
    }
  }
}

TEST(FramePacer, UnpacedFramesComeAsFastAsTheyAreDrawn) {
  // Without pacing (vsync off) a frame of 2 ms work on a 144 Hz screen makes 500 a second.
  Flight flight({refreshOf(144)}, {refreshOf(144)});
  flight.paced = false;
  flight.present = Present::kAtOnce;
  flight.fly(kTenSeconds);
  EXPECT_EQ(flight.presents.size(), 5000u);
}

TEST(FrameTimes, WorkIsFromThePresentToTheFrameDrawnWithoutTheWaits) {
  // 3 ms of work a frame, paced and behind a present that waits for a 144 Hz display: each
  // frame takes a tick, of which 3 ms are its work.
  SimulatedLoop loop(refreshOf(144));
  loop.run(120, [](int) { return Duration(3ms); }, waitsForTheDisplay(refreshOf(144)));
  ASSERT_EQ(loop.works.size(), 119u);
  for (const Duration w : loop.works) {
    ASSERT_EQ(w, 3ms);
  }
}

TEST(FrameTimes, TicksThatNobodySeesKeepTheTicksTime) {
  // Seen, unseen for 100 ticks, then seen again: every tick ends on the 1/60 s schedule of
  // the first present, and the first frame seen again reports no work.
  FrameTimes times(refreshOf(144));
  const Clock::time_point start{1s};
  EXPECT_EQ(times.drawn(start), start);
  times.presented(start + 1ms);
  for (std::int64_t k = 1; k <= 100; ++k) {
    ASSERT_EQ(times.unseen(start + tickTime(k - 1) + 2ms), start + tickTime(k)) << "tick " << k;
  }
  EXPECT_EQ(times.drawn(start + tickTime(100) + 3ms), start + tickTime(101));
  EXPECT_FALSE(times.presented(start + tickTime(101) + 1ms));
  // Unpaced, an unseen tick ends at once.
  FrameTimes unpaced(std::nullopt);
  EXPECT_EQ(unpaced.unseen(start), start);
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
