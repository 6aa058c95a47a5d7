// SPDX-License-Identifier: MIT
#include "bench/loop_run.h"

#include "bench/floor.h"
#include "bench/measuring.h"
#include "canvas/rm_canvas.h"

#include <QImage>
#include <QPoint>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace bench {

namespace {

// Times the program's ticks against floors that draw the same scene, and prints the figures as one
// line. Unpaced rounds come first, with the contenders taking turns so that a slow drift of the
// machine touches them alike. The program then runs with a sample count of its own choosing, and
// last come the paced runs, where the rate is held and the processor share is what differs. A
// window new to the run is first drawn without its figures being kept, and one main window closes
// before the next opens.
constexpr int kWarmUpTicks = 50;

}  // namespace

// segments and ticks must both be at least 1: the median needs a round, and the time per frame
// divides by the number of frames.
void loopRun(QSize size, int segments, int ticks) {
  // Without vsync and with four samples fixed, the program runs flat out on the same terms as the
  // two floors.
  auto form = startProgram(size, [] {}, false, 4);
  pressHome(*form);
  const QPoint below(0, form->frameGeometry().bottom() + 20);
  std::optional<Floor> window;
  window.emplace(size, below, FloorKind::FourSampleWindow);
  Floor& floorWindow = *window;
  // Placed below the first floor so that the windows do not cover each other: with below at y =
  // 420 and a height of 310, this one goes to y = 770.
  Floor floorResolved(size, below + QPoint(0, size.height() + 40), FloorKind::Resolved);
  canvas::RMCanvas& canvas = form->canvasControl();
  // The order is program, four-sample window, resolved floor, and totals, ratios and kinds rely on
  // these indices. The floors read the camera anew at each frame, so they show the view the last
  // tick left.
  std::array<std::function<void()>, 3> frames{
      [&] { tickOrThrow(*form); },
      [&] { floorWindow.frame(canvas.CameraFrame(), canvas.Viewport()); },
      [&] { floorResolved.frame(canvas.CameraFrame(), canvas.Viewport()); }};
  for (const auto& f : frames) {
    measure(kWarmUpTicks, f);
  }
  // The same pixels: the program's picture and the floor's, from the same camera.
  const auto [differing, differingMore] =
      differingPixels(canvas.grabFrame().convertToFormat(QImage::Format_RGB32),
                      floorWindow.grab(canvas.CameraFrame(), canvas.Viewport()));

  auto fpsOf = [](const Segment& s) { return s.frames / s.wallSeconds; };
  std::array<Segment, 3> totals{};
  std::array<std::vector<double>, 2> ratios;  // program over each floor, a round each
  auto add = [](Segment& total, const Segment& s) {
    total.wallSeconds += s.wallSeconds;
    total.processCpuSeconds += s.processCpuSeconds;
    total.mainCpuSeconds += s.mainCpuSeconds;
    total.frames += s.frames;
  };
  for (int i = 0; i < segments; ++i) {
    std::array<Segment, 3> round{};
    for (int k = 0; k < 3; ++k) {
      // Turns the order: round 0 runs 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2, 0, 1. The
      // result is stored by contender, not by turn.
      const int which = (i + k) % 3;
      round[which] = measure(ticks, frames[which]);
    }
    for (int k = 0; k < 3; ++k) {
      add(totals[k], round[k]);
    }
    // Ratios are taken within a round, between runs close in time. 1200 frames a second against
    // 1500 gives 0.8, so below 1 the floor is the faster.
    ratios[0].push_back(fpsOf(round[0]) / fpsOf(round[1]));
    ratios[1].push_back(fpsOf(round[0]) / fpsOf(round[2]));
  }
  // Milliseconds per frame: 2 s of processor time over 500 frames is 4 ms.
  auto msOf = [](double seconds, const Segment& s) { return 1000 * seconds / s.frames; };

  // The program again, now with the count the canvas chooses.
  const QPoint where = form->pos();
  form.reset();
  auto chosen = startProgram(size, [] {}, false);
  chosen->move(where);
  pressHome(*chosen);
  auto chosenFrame = [&] { tickOrThrow(*chosen); };
  // The figures are dropped: these ticks give the canvas time to settle on a count before the
  // measured run.
  measure(kChoosingTicks, chosenFrame);
  const Segment free = measure(kChosenTicks, chosenFrame);
  const int samples = chosen->canvasControl().samples();
  chosen.reset();

  // The default path: the canvas presents once a tick (1/60 s) and chooses its count. The share of
  // a core is processor time over wall time.
  auto pacedForm = startProgram(size, [] {}, true);
  pacedForm->move(where);
  pressHome(*pacedForm);
  auto pacedFrame = [&] { tickOrThrow(*pacedForm); };
  measure(kPacedChoosingTicks, pacedFrame);
  const Segment paced = measure(kPacedTicks, pacedFrame);
  const int pacedSamples = pacedForm->canvasControl().samples();
  // The interval is in seconds, so 1/60 s is reported as 60.0.
  const double pacedHertz = 1 / pacedForm->canvasControl().refreshInterval().count();
  // The floors paced the same way, from the program's camera, with the program idle.
  canvas::RMCanvas& pacedCanvas = pacedForm->canvasControl();
  auto pacedFloor = [&](Floor& floor) {
    // A new pacer for each floor, so that no run starts from the timing the previous one left.
    canvas::FramePacer pacer(canvas::pacerRefresh(pacedCanvas.refreshInterval()));
    return measure(kPacedTicks,
                   [&] { floor.frame(pacedCanvas.CameraFrame(), pacedCanvas.Viewport(), &pacer); });
  };
  // The program's window stays open because its camera supplies the view, but nothing calls its
  // tick here.
  const Segment pacedResolved = pacedFloor(floorResolved);
  const Segment pacedWindow = pacedFloor(floorWindow);
  // The floor of one sample (where the four-sample window was), the cost smoothing is
  // judged against, and the program paced with each count fixed: the candidates.
  window.reset();
  Floor floorOne(size, below, FloorKind::OneSample);
  measure(kWarmUpTicks, [&] { floorOne.frame(pacedCanvas.CameraFrame(), pacedCanvas.Viewport()); });
  const Segment pacedOne = pacedFloor(floorOne);
  // Closed only now, since the paced floors read its camera up to this point.
  pacedForm.reset();
  // The count is fixed, so the short warm-up is enough. The window closes on return, before the
  // next count is started.
  auto pacedFixed = [&](int count) {
    auto fixed = startProgram(size, [] {}, true, count);
    fixed->move(where);
    pressHome(*fixed);
    auto tick = [&] { tickOrThrow(*fixed); };
    measure(kWarmUpTicks, tick);
    return measure(kPacedTicks, tick);
  };
  const Segment pacedFour = pacedFixed(4);
  const Segment pacedSmoothed = pacedFixed(1);

  std::string line = "LOOP";
  // Each format must take exactly one double, which is why counts go through "%.0f" as well: four
  // samples become " samples=4". snprintf cuts off what does not fit into text.
  auto put = [&](const std::string& key, const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    line += " " + key + "=" + text;
  };
  // The program, the floor into a four-sample window and the resolved floor.
  const char* const kinds[] = {"", "floor", "r"};
  for (int k = 0; k < 3; ++k) {
    // The prefix tells the contenders apart: "fps", "floorfps" and "rfps".
    put(std::string(kinds[k]) + "fps", "%.1f", fpsOf(totals[k]));
    put(std::string(kinds[k]) + "cpu", "%.3f", msOf(totals[k].processCpuSeconds, totals[k]));
    put(std::string(kinds[k]) + "main", "%.3f", msOf(totals[k].mainCpuSeconds, totals[k]));
  }
  // The program over each floor, a round each.
  const char* const ratioKeys[] = {"ratio", "rratio"};
  for (int k = 0; k < 2; ++k) {
    const std::string key = ratioKeys[k];
    const Range range = rangeOf(ratios[k]);
    put(key, "%.3f", range.median);
    put(key + "min", "%.3f", range.low);
    put(key + "max", "%.3f", range.high);
  }
  put("differing", "%.0f", differing);
  put("differingmore", "%.0f", differingMore);
  put("triangles", "%.0f", floorWindow.triangles());
  put("samples", "%.0f", samples);
  put("chosenfps", "%.1f", fpsOf(free));
  put("chosencpu", "%.3f", msOf(free.processCpuSeconds, free));
  put("chosenmain", "%.3f", msOf(free.mainCpuSeconds, free));
  // Processor time of all threads, so the share can exceed 1: two threads busy throughout give 2.
  auto share = [](const Segment& s) { return s.processCpuSeconds / s.wallSeconds; };
  put("pacedhz", "%.1f", pacedHertz);
  put("paced", "%.3f", share(paced));
  put("pacedmain", "%.3f", paced.mainCpuSeconds / paced.wallSeconds);
  // The rate reached goes beside the share, because a share is comparable only between runs that
  // kept the same pace.
  put("pacedrate", "%.1f", paced.frames / paced.wallSeconds);
  put("pacedsamples", "%.0f", pacedSamples);
  put("pacedr", "%.3f", share(pacedResolved));
  put("pacedrrate", "%.1f", pacedResolved.frames / pacedResolved.wallSeconds);
  put("pacedfloor", "%.3f", share(pacedWindow));
  put("pacedfloorrate", "%.1f", pacedWindow.frames / pacedWindow.wallSeconds);
  put("pacedone", "%.3f", share(pacedOne));
  put("pacedonerate", "%.1f", pacedOne.frames / pacedOne.wallSeconds);
  put("pacedfour", "%.3f", share(pacedFour));
  put("pacedfourrate", "%.1f", pacedFour.frames / pacedFour.wallSeconds);
  put("pacedsmoothed", "%.3f", share(pacedSmoothed));
  put("pacedsmoothedrate", "%.1f", pacedSmoothed.frames / pacedSmoothed.wallSeconds);

  std::printf("%s\n", line.c_str());
  // Output to a pipe is held back in a buffer; the flush hands the line over at once.
  std::fflush(stdout);
}

}  // namespace bench
