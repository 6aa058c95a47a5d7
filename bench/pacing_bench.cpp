// SPDX-License-Identifier: MIT
// Pacing benchmark: the canvas's pacer (canvas/frame_pacing.h) on this machine's own clock
// and sleeps, for screens of 60, 75, 120, 144, 165 and 59.94 Hz. Each run is a loop like the
// canvas's: 2 ms of work (a sleep), then a sleep until the time the pacer answers, then the
// present, for `seconds` of wall time. It reports the ticks a second, how late the sleeps
// ended (the present times against the times asked), and, against a vsync'd display of the
// screen's rate (a present shown from the first refresh after it) at 64 phases spread over
// one refresh, how many refreshes each tick stayed on screen: the share of ticks shown for
// a count outside the screen's even pattern (2 at 120 Hz; 2 or 3 at 144 Hz) over all
// phases, at the worst phase, and the phases with any such tick. No window, no OpenGL.
//
//   pacing_bench [seconds a screen]     (default 5)
#include "canvas/frame_pacing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

namespace {

using Clock = canvas::FramePacer::Clock;
using Duration = Clock::duration;

constexpr int kPhases = 64;
constexpr std::chrono::milliseconds kWork{2};

struct Run {
  std::vector<Clock::time_point> presents;
  std::vector<Duration> late;  // the present's time after the time the pacer answered
};

Run fly(double hertz, std::chrono::seconds seconds) {
  canvas::FramePacer pacer(canvas::pacerRefresh(std::chrono::duration<double>(1 / hertz)));
  Run run;
  const Clock::time_point end = Clock::now() + seconds;
  while (Clock::now() < end) {
    std::this_thread::sleep_for(kWork);
    const Clock::time_point at = pacer.presentAt(Clock::now());
    std::this_thread::sleep_until(at);
    const Clock::time_point now = Clock::now();
    run.presents.push_back(now);
    run.late.push_back(now - at);
  }
  return run;
}

double percentile(std::vector<Duration> values, double share) {
  std::ranges::sort(values);
  const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
  return std::chrono::duration<double, std::micro>(values[index]).count();
}

void report(double hertz, const Run& run) {
  const double span =
      std::chrono::duration<double>(run.presents.back() - run.presents.front()).count();
  const double perSecond = static_cast<double>(run.presents.size() - 1) / span;
  const Duration refresh = canvas::pacerRefresh(std::chrono::duration<double>(1 / hertz));
  // The even pattern: the whole refreshes next to refreshes a tick (one on slower screens).
  const double ratio = std::max(1.0, hertz / 60);
  const auto fewest = static_cast<std::int64_t>(std::floor(ratio + 1e-9));
  const auto most = static_cast<std::int64_t>(std::ceil(ratio - 1e-9));
  std::map<std::int64_t, long> shown;
  long off = 0;
  long total = 0;
  double worst = 0;
  int judderingPhases = 0;
  for (int p = 0; p < kPhases; ++p) {
    const Duration phase = refresh * p / kPhases;
    long offHere = 0;
    std::int64_t previous = -1;
    for (const Clock::time_point t : run.presents) {
      const Duration since = t.time_since_epoch() - phase;
      const std::int64_t refreshIndex = (since.count() + refresh.count() - 1) / refresh.count();
      if (previous >= 0) {
        const std::int64_t count = refreshIndex - previous;
        ++shown[count];
        offHere += (count < fewest || count > most) ? 1 : 0;
        ++total;
      }
      previous = refreshIndex;
    }
    off += offHere;
    worst = std::max(worst,
                     static_cast<double>(offHere) / static_cast<double>(run.presents.size() - 1));
    judderingPhases += offHere > 0 ? 1 : 0;
  }
  std::printf("%6.2f Hz  %6.2f ticks/s  late p50 %5.0f us p99 %5.0f us max %6.0f us  shown", hertz,
              perSecond, percentile(run.late, 0.5), percentile(run.late, 0.99),
              percentile(run.late, 1.0));
  for (const auto& [count, n] : shown) {
    std::printf(" %lldx%.3f", static_cast<long long>(count),
                static_cast<double>(n) / static_cast<double>(total));
  }
  std::printf("  outside the pattern %.4f, worst phase %.4f, phases with any %d/%d\n",
              static_cast<double>(off) / static_cast<double>(total), worst, judderingPhases,
              kPhases);
}

}  // namespace

int main(int argc, char** argv) {
  const std::chrono::seconds seconds(argc > 1 ? std::max(1, std::atoi(argv[1])) : 5);
  for (const double hertz : {60.0, 75.0, 120.0, 144.0, 165.0, 59.94}) {
    report(hertz, fly(hertz, seconds));
  }
  return 0;
}
