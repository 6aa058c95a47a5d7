// SPDX-License-Identifier: MIT
// Tick benchmark: the real main window's tick (the airfield built by the program itself,
// thrust given with Home so the aircraft rolls down the runway) against the same-scene
// floor: the cheapest renderer of the same pixels this benchmark knows. The floor builds
// the airfield with the program's own BuildScenery, works out each face's colour (ambient
// and sun) once, and draws every triangle from one static vertex buffer with a flat shader
// in one draw, four samples a pixel, in a native OpenGL window in a widget container like
// the canvas's. It comes in two kinds, both measured: into a four-sample framebuffer
// resolved into a one-sample window, as the canvas draws, and into a window of four
// samples (the driver resolves them as it presents), the canvas's earlier way, kept for the
// comparison (docs/performance.md). The program and the floors alternate in segments in
// the same process, unpaced, with the program's sample count fixed at four; then the
// program runs with the count it chooses, unpaced, and on its default path, the canvas
// presenting once a tick (1/60 s), against the floors paced the same way. It also
// measures the start-up (launch to the message box, Return to the first frame, with a
// cold and a warm shader cache) and the peak resident memory, each in a fresh process.
//
//   tick_bench [segments [ticks a segment]]     (default 8 x 100; run under X, see
//                                                scripts/bench.sh)
// The program re-runs itself for each measurement: tick_bench --loop WxH SEGMENTS TICKS
// and tick_bench --start-up WxH LAUNCH_NS; the runs pinned to four and two processors are --loop
// run under taskset -c 0-3 (with the X server, when TARVOLO_BENCH_XSERVER_PID names it).
//
// Run by hand: tick_bench --quality (the smoothing's error against 16 samples) and
// tick_bench --smoothing WxH ROUNDS [SAMPLES] (its cost against the floor of one sample).
//
// The files: measuring.* (what the runs share), floor.* (the same-scene floor), loop_run.*
// (the --loop run), start_up_run.* (the --start-up run), quality_run.* and smoothing_run.*,
// report.* (the tables) and this file, which chooses among them by the arguments.
#include "bench/loop_run.h"
#include "bench/measuring.h"
#include "bench/quality_run.h"
#include "bench/report.h"
#include "bench/smoothing_run.h"
#include "bench/sound_run.h"
#include "bench/start_up_run.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  try {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (!args.isEmpty() && args[0] == QStringLiteral("--loop") && args.size() == 4) {
      bench::loopRun(bench::parseSize(args[1]), args[2].toInt(), args[3].toInt());
      return 0;
    }
    if (!args.isEmpty() && args[0] == QStringLiteral("--quality") && args.size() == 1) {
      bench::qualityRun();  // the smoothing's quality against 16 samples
      return 0;
    }
    if (!args.isEmpty() && args[0] == QStringLiteral("--smoothing") &&
        (args.size() == 3 || args.size() == 4)) {
      // The smoothing's cost (or four samples') against the floor of one sample.
      bench::smoothingRun(bench::parseSize(args[1]), args[2].toInt(),
                          args.size() == 4 ? args[3].toInt() : 1);
      return 0;
    }
    if (!args.isEmpty() && args[0] == QStringLiteral("--sound") && args.size() == 1) {
      bench::soundRun();  // the sound's row alone
      return 0;
    }
    if (!args.isEmpty() && args[0] == QStringLiteral("--start-up") && args.size() == 3) {
      bench::startUpRun(bench::parseSize(args[1]), args[2].toDouble());
      return 0;
    }
    const int segments = args.size() > 0 ? args[0].toInt() : 8;
    const int ticks = args.size() > 1 ? args[1].toInt() : 100;
    if (segments <= 0 || ticks <= 0 || args.size() > 2) {
      std::fprintf(stderr, "usage: %s [segments [ticks a segment]]\n", argv[0]);
      return 2;
    }
    bench::report(segments, ticks);
    bench::soundRun();
    std::printf(
        "\nSmoothing: each way against a 16-sample supersampled picture (tick_bench "
        "--quality); mean error a channel over the edge pixels, 0 to 255\n\n");
    bench::qualityRun();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tick_bench: %s\n", e.what());
    return 1;
  }
}
