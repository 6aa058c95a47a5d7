// SPDX-License-Identifier: MIT
#include "bench/smoothing_run.h"

#include "bench/floor.h"
#include "bench/loop_run.h"
#include "bench/measuring.h"
#include "canvas/frame_pacing.h"
#include "canvas/rm_canvas.h"

#include <QPoint>

#include <cstdio>
#include <vector>

namespace bench {

// Sets the processor use of the program's paced tick against that of the one-sample floor. Each
// way first runs a segment whose figures are dropped, then one timed segment a round. The floor
// takes the program's camera frame and viewport at every frame, so it follows the flight.
void smoothingRun(QSize size, int rounds, int samples) {
  auto form = startProgram(size, [] {}, true, samples);
  pressHome(*form);
  canvas::RMCanvas& canvas = form->canvasControl();
  Floor floorOne(size, QPoint(0, form->frameGeometry().bottom() + 20), FloorKind::OneSample);
  auto tick = [&] { tickOrThrow(*form); };
  canvas::FramePacer pacer(canvas::pacerRefresh(canvas.refreshInterval()));
  auto floorFrame = [&] { floorOne.frame(canvas.CameraFrame(), canvas.Viewport(), &pacer); };
  measure(kPacedChoosingTicks, tick);
  measure(kPacedChoosingTicks, floorFrame);
  auto share = [](const Segment& s) { return s.processCpuSeconds / s.wallSeconds; };
  std::vector<double> program, floor, ratio;
  for (int r = 0; r < rounds; ++r) {
    Segment a, b;
    // The way that goes first changes with the round, so a drift within a round does not always
    // favour the same one.
    if (r % 2 == 0) {
      a = measure(kPacedTicks, tick);
      b = measure(kPacedTicks, floorFrame);
    } else {
      b = measure(kPacedTicks, floorFrame);
      a = measure(kPacedTicks, tick);
    }
    program.push_back(share(a));
    floor.push_back(share(b));
    ratio.push_back(share(a) / share(b));
    std::printf("round %d: program %.1f %% (%.1f frames/s), floor %.1f %% (%.1f frames/s)\n", r,
                100 * share(a), a.frames / a.wallSeconds, 100 * share(b), b.frames / b.wallSeconds);
    std::fflush(stdout);
  }
  const Range s = rangeOf(program);
  const Range f = rangeOf(floor);
  const Range q = rangeOf(ratio);
  // The median is taken over the rounds' ratios: program shares of 10, 20, 30 % against 10, 5, 30
  // % give 1, 4, 1, so 1, where the medians' quotient would be 2.
  std::printf(
      "SMOOTHING %s samples=%d program=%.3f floor=%.3f ratio=%.3f ratiomin=%.3f ratiomax=%.3f\n",
      qPrintable(sizeText(size)), samples, s.median, f.median, q.median, q.low, q.high);
  std::fflush(stdout);
}

}  // namespace bench
