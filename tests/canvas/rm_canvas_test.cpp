// SPDX-License-Identifier: MIT
// The canvas control as the program uses it: its members, its placement, its pacing, its
// focus and its keys. Each test process has an X server of its own (tests/gui_main.cpp),
// so real key events, the focus and the screen are the test's alone.
#include "canvas/rm_canvas.h"
#include "canvas/error.h"
#include "tests/support/error_cases.h"
#include "tests/support/shell_commands.h"
#include "tests/support/test_environment.h"

#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace canvas {
namespace {

using tarvolo::ScopedEnvironment;

// Matrix entries after one single-precision rotation; colour channels 0 to 255 after the
// 8-bit rounding of the framebuffer.
constexpr float kMatrixTolerance = 1e-6f;
constexpr int kChannelTolerance = 2;

// How long to wait for the window system (not a measure of speed).
constexpr int kWaitMs = 10000;

// The view's native window inside the canvas.
QWindow* canvasWindow(RMCanvas& canvas) {
  for (QWindow* w : QGuiApplication::allWindows()) {
    if (w->surfaceType() == QSurface::OpenGLSurface && w->parent() != nullptr &&
        !w->inherits("QWidgetWindow") && canvas.isAncestorOf(QWidget::find(w->parent()->winId()))) {
      return w;
    }
  }
  for (QWindow* w : QGuiApplication::allWindows()) {
    if (w->surfaceType() == QSurface::OpenGLSurface && !w->inherits("QWidgetWindow")) {
      return w;
    }
  }
  return nullptr;
}

TEST(RMCanvas, MembersNeedStartCanvas) {
  RMCanvas canvas;
  const std::pair<const char*, std::function<void()>> members[] = {
      {"Factory", [&] { canvas.Factory(); }},
      {"Viewport", [&] { canvas.Viewport(); }},
      {"SceneFrame", [&] { canvas.SceneFrame(); }},
      {"CameraFrame", [&] { canvas.CameraFrame(); }},
      {"CreateBox", [&] { canvas.CreateBox(1, 1, 1); }},
      {"Update", [&] { canvas.Update(); }},
      {"FPS", [&] { canvas.FPS(); }},
      {"grabFrame", [&] { canvas.grabFrame(); }},
  };
  for (const auto& [name, call] : members) {
    SCOPED_TRACE(name);
    EXPECT_THROW(call(), Error);
  }
  canvas.StartCanvas();
  EXPECT_THROW(canvas.StartCanvas(), Error);
}

TEST(RMCanvas, WithoutOpenGL33StartCanvasSaysWhatIsMissing) {
  if (!inChildProcess()) {
    // Mesa's software driver then offers OpenGL 3.0 at most.
    runInChildProcess({{"MESA_GL_VERSION_OVERRIDE", "3.0"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}});
    return;
  }
  // Begun on the worker thread or not, the failure comes from StartCanvas.
  for (const bool begun : {false, true}) {
    SCOPED_TRACE(begun ? "begun early" : "started at once");
    RMCanvas canvas;
    if (begun) {
      EXPECT_NO_THROW(canvas.beginStart());
    }
    try {
      canvas.StartCanvas();
      ADD_FAILURE() << "StartCanvas did not fail";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("OpenGL 3.3 core"), std::string::npos) << e.what();
    }
    EXPECT_THROW(canvas.Update(), Error);
  }
}

// A start begun on the worker thread gives a canvas that renders like one started at once.
TEST(RMCanvas, StartBegunEarlyRendersTheScene) {
  RMCanvas canvas;
  canvas.resize(64, 48);
  canvas.beginStart();
  EXPECT_THROW(canvas.beginStart(), Error);
  canvas.StartCanvas();
  EXPECT_THROW(canvas.beginStart(), Error);
  scene::Mesh& box = canvas.CreateBox(4, 4, 4);
  box.GetFace(0).SetColorRGB(1, 0, 0);
  scene::Frame& frame = canvas.Factory().CreateFrame(canvas.SceneFrame());
  frame.AddVisual(box);
  frame.SetPosition(nullptr, 0, 0, 10);
  canvas.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        canvas.Update();
        return canvas.framesRendered() > 0;
      },
      kWaitMs));
  // Face 0 turned toward -z: lit at 0.725 (worked out in renderer_test.cpp), so red 1
  // shows as 184.9.
  const QColor centre = canvas.grabFrame().pixelColor(32, 24);
  EXPECT_NEAR(centre.red(), 185, kChannelTolerance);
  EXPECT_EQ(centre.green(), 0);
  EXPECT_EQ(centre.blue(), 0);
}

/// The threads of this process.
int threadCount() {
  const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
  return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

/// A canvas of 64 x 48 pixels, started (through the worker when `begun`), shown, and drawn
/// once.
void startAndRender(RMCanvas& canvas, bool begun) {
  canvas.resize(64, 48);
  if (begun) {
    canvas.beginStart();
  }
  canvas.StartCanvas();
  canvas.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        canvas.Update();
        return canvas.framesRendered() > 0;
      },
      kWaitMs));
}

// A canvas whose start was begun but never finished closes cleanly: its destruction waits
// for the worker thread, which is gone with it, and a new canvas starts and renders.
TEST(RMCanvas, StartBegunButNeverFinishedEndsCleanly) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  {
    // The driver's own threads, made with the first context, stay for the process's life.
    RMCanvas first;
    startAndRender(first, false);
  }
  const int threadsBefore = threadCount();
  auto canvas = std::make_unique<RMCanvas>();
  canvas->beginStart();
  canvas.reset();
  EXPECT_EQ(threadCount(), threadsBefore) << "the worker thread outlived its canvas";

  RMCanvas next;
  startAndRender(next, true);
}

TEST(RMCanvas, HandsOutOneSceneWithTheCameraAtTheOriginLookingAlongZ) {
  RMCanvas canvas;
  canvas.StartCanvas();
  EXPECT_EQ(&canvas.Factory(), &canvas.Factory());
  EXPECT_EQ(&canvas.SceneFrame(), &canvas.Factory().SceneFrame());
  EXPECT_EQ(&canvas.CameraFrame(), &canvas.CameraFrame());
  EXPECT_EQ(canvas.CameraFrame().parent(), &canvas.SceneFrame());
  EXPECT_EQ(canvas.CameraFrame().parentFromLocal(), glm::mat4(1.0f));
  EXPECT_EQ(canvas.Viewport().front(), 1);

  scene::Mesh& box = canvas.CreateBox(2, 3, 4);
  EXPECT_EQ(box.size(), glm::vec3(2, 3, 4));
  EXPECT_EQ(&box.root(), &canvas.Factory());
  for (int f = 0; f < scene::Mesh::kFaceCount; ++f) {
    EXPECT_EQ(box.GetFace(f).color(), (glm::vec3{1, 1, 1})) << "face " << f;
  }
}

TEST(RMCanvas, ContextIsOpenGL33Core) {
  RMCanvas canvas;
  canvas.StartCanvas();
  const QSurfaceFormat format = canvas.surfaceFormat();
  EXPECT_GE(std::make_pair(format.majorVersion(), format.minorVersion()), std::make_pair(3, 3));
  EXPECT_EQ(format.profile(), QSurfaceFormat::CoreProfile);
  EXPECT_GE(format.depthBufferSize(), 24);
}

struct SamplesRow {
  const char* name;
  std::optional<int> option;
  const char* environment;  // TARVOLO_SAMPLES; null: unset
  int expected;
};

const SamplesRow kSamplesRows[] = {
    {"ChosenStartsWithFour", std::nullopt, nullptr, 4},
    {"OneFromTheEnvironment", std::nullopt, "1", 1},
    {"FourFromTheEnvironment", std::nullopt, "4", 4},
    {"OneFromTheOptions", 1, nullptr, 1},
    {"TheOptionsBeforeTheEnvironment", 4, "1", 4},
};

TEST(RMCanvas, SampleCountFixedByTheOptionsOrTheEnvironmentElseChosen) {
  for (const SamplesRow& row : kSamplesRows) {
    SCOPED_TRACE(row.name);
    const ScopedEnvironment samples(kSamplesVariable, row.environment);
    CanvasOptions options;
    options.samples = row.option;
    RMCanvas canvas(nullptr, options);
    canvas.resize(64, 48);
    canvas.StartCanvas();
    EXPECT_EQ(canvas.samples(), row.expected);
    // Whatever the count, a face keeps its colour: a white box straight ahead, its front
    // face lit 0.725 (tests/canvas/renderer_test.cpp works it out).
    scene::Frame& frame = canvas.Factory().CreateFrame(canvas.SceneFrame());
    frame.SetPosition(nullptr, 0, 0, 10);
    frame.AddVisual(canvas.CreateBox(4, 4, 4));
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    canvas.Update();
    const QColor middle = canvas.grabFrame().pixelColor(32, 24);
    EXPECT_NEAR(middle.red(), 185, kChannelTolerance);
    EXPECT_EQ(middle.red(), middle.blue());
  }
}

// Slow work (a clock that says each frame's work took 50 ms) drops the view to one sample.
// The samples live in the canvas's own framebuffer, so the view's native window stays the
// same window, of one sample, exposed, and goes on showing the scene. The count reported is
// the one read back from what the frame was drawn into. A resize brings four samples back,
// until the frames have shown again that they are too slow.
TEST(RMCanvas, SlowWorkGivesTheViewOneSampleInTheSameWindowAndAResizeFourAgain) {
  auto tick = std::chrono::steady_clock::time_point{};
  CanvasOptions options;
  options.tickClock = [&] { return tick += std::chrono::milliseconds(50); };
  RMCanvas canvas(nullptr, options);
  canvas.resize(64, 48);
  canvas.StartCanvas();
  canvas.SceneFrame().SetSceneBackgroundRGB(0, 1, 1);
  scene::Frame& frame = canvas.Factory().CreateFrame(canvas.SceneFrame());
  frame.SetPosition(nullptr, 0, 0, 10);
  frame.AddVisual(canvas.CreateBox(4, 4, 4));
  canvas.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
  QWindow* view = canvasWindow(canvas);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->isExposed(); }, kWaitMs));
  const WId native = view->winId();
  canvas.Update();
  ASSERT_EQ(canvas.samples(), 4);
  EXPECT_LE(view->format().samples(), 1);
  // A trial takes 35 rendered frames; wait for the view to render with one sample.
  const std::uint64_t before = canvas.framesRendered();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        canvas.Update();
        return canvas.samples() == 1 && canvas.framesRendered() > before + 40;
      },
      kWaitMs));
  EXPECT_EQ(view->winId(), native);
  EXPECT_LE(view->format().samples(), 1);
  EXPECT_TRUE(view->isExposed());
  const QColor middle = canvas.grabFrame().pixelColor(32, 24);
  EXPECT_NEAR(middle.red(), 185, kChannelTolerance);
  canvas.resize(80, 60);
  canvas.Update();
  EXPECT_EQ(canvas.samples(), 4);
  EXPECT_EQ(view->winId(), native);
}

// On a screen of 144 Hz a frame has a tick (1/60 s) for its work, not a refresh: 9 ms of
// work a frame with four samples (3 ms with one: each read of the clock takes that long,
// and a frame's work is from the read at the last present to the next) fits it with a
// margin, and four samples stay (against the 6.9 ms of a refresh they would not).
TEST(RMCanvas, OnAFastScreenTheSampleChoiceJudgesTheWorkAgainstTheTick) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point now{};
  const RMCanvas* drawing = nullptr;
  CanvasOptions options;
  options.tickClock = [&] {
    return now += std::chrono::microseconds(drawing->samples() == 4 ? 9000 : 3000);
  };
  options.waitUntil = [&](Clock::time_point until) { now = std::max(now, until); };
  options.refreshHertz = [] { return 144.0; };
  RMCanvas canvas(nullptr, options);
  canvas.resize(64, 48);
  canvas.StartCanvas();
  drawing = &canvas;
  canvas.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
  ASSERT_TRUE(QTest::qWaitFor([&] { return canvasWindow(canvas)->isExposed(); }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        canvas.Update();
        return canvas.framesRendered() > 100;  // three trials' worth of frames
      },
      kWaitMs));
  EXPECT_EQ(canvas.samples(), 4);
}

struct ProcessorRow {
  const char* name;
  double processorMs;  // a frame's processor time; its wall time is half a millisecond
  bool dropsToOne;
};

// Four samples that keep up on many cores but cost most of a core (the process's processor
// time says each frame took more than 60 % of the 60 Hz interval, 10 ms; the wall clock
// says half a millisecond) are tried with one sample: the count follows the user's cost, not
// only the time.
const ProcessorRow kProcessorRows[] = {
    {"ACoreDropsToOne", 16, true},
    {"JustOverSixtyPercentDropsToOne", 10.5, true},
    {"JustUnderSixtyPercentKeepsFour", 9.5, false},
    {"CheapKeepsFour", 2, false},
};

TEST(RMCanvas, FourSamplesThatCostTooMuchProcessorTimeDropToOne) {
  for (const ProcessorRow& row : kProcessorRows) {
    SCOPED_TRACE(row.name);
    auto tick = std::chrono::steady_clock::time_point{};
    std::chrono::duration<double> used{};
    bool drawn = false;  // read once the frame is drawn, then once it is presented
    CanvasOptions options;
    options.tickClock = [&] { return tick += std::chrono::microseconds(250); };
    options.processorClock = [&] {
      drawn = !drawn;
      return used += std::chrono::duration<double>(drawn ? row.processorMs / 1000 : 0.0);
    };
    RMCanvas canvas(nullptr, options);
    canvas.resize(64, 48);
    canvas.StartCanvas();
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    QWindow* view = canvasWindow(canvas);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isExposed(); }, kWaitMs));
    bool one = false;
    // A trial takes 35 rendered frames.
    for (int i = 0; i < 80; ++i) {
      canvas.Update();
      one = one || canvas.samples() == 1;
    }
    EXPECT_EQ(one, row.dropsToOne);
  }
}

// The same processor time while the wall clock alone is judged (a test's own tick clock)
// keeps four samples: it is the processor time that made the difference above.
TEST(RMCanvas, ATicksOwnClockAloneKeepsFourSamplesWhenItsFramesAreQuick) {
  auto tick = std::chrono::steady_clock::time_point{};
  CanvasOptions options;
  options.tickClock = [&] { return tick += std::chrono::milliseconds(1); };
  RMCanvas canvas(nullptr, options);
  canvas.resize(64, 48);
  canvas.StartCanvas();
  canvas.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
  for (int i = 0; i < 100; ++i) {
    canvas.Update();
  }
  EXPECT_EQ(canvas.samples(), 4);
}

// Debian 13's Xvfb offers no multisample format at all; the view's four samples come from
// the canvas's own framebuffer, whatever the window system offers.
TEST(RMCanvas, FourSamplesAreDrawnInAWindowOfOneSample) {
  CanvasOptions options;
  options.samples = 4;
  RMCanvas canvas(nullptr, options);
  canvas.resize(64, 48);
  canvas.StartCanvas();
  canvas.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
  QWindow* view = canvasWindow(canvas);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->isExposed(); }, kWaitMs));
  canvas.Update();
  EXPECT_EQ(canvas.samples(), 4);
  EXPECT_LE(canvas.surfaceFormat().samples(), 1);
}

TEST(RMCanvas, ASampleCountTheCanvasDoesNotDrawWithIsAnError) {
  // Only "4" and "1" as they stand: no sign, space, leading zero or other count.
  for (const char* value :
       {"", " 4", "4 ", "+4", "04", "01", "+1", "4\n", "3", "0", "-4", "four", "4x", "1000"}) {
    const std::string message = std::string("TARVOLO_SAMPLES (\"") + value + "\")";
    tarvolo::expectError({value,
                          [value] {
                            const ScopedEnvironment samples(kSamplesVariable, value);
                            RMCanvas canvas;
                            canvas.StartCanvas();
                          },
                          message.c_str()},
                         tarvolo::MessageMatch::Part);
  }
  CanvasOptions options;
  options.samples = 3;
  RMCanvas canvas(nullptr, options);
  EXPECT_THROW(canvas.StartCanvas(), Error);
}

struct PlacementRow {
  const char* name;
  float pixels;
  int expected;
};

const PlacementRow kPlacementRows[] = {
    {"Whole", 651, 651},
    {"Negative", -53, 0},
    {"Zero", 0, 0},
    {"HalfToEvenDown", 290.5f, 290},
    {"HalfToEvenUp", 291.5f, 292},
    {"Fraction", 100.25f, 100},
};

TEST(RMCanvas, PlacementIsInTheParentsPixels) {
  QWidget parent;
  parent.resize(800, 400);
  RMCanvas* canvas = new RMCanvas(&parent);
  canvas->move(104, 0);
  EXPECT_EQ(canvas->Left(), 104);
  for (const PlacementRow& row : kPlacementRows) {
    SCOPED_TRACE(row.name);
    canvas->SetWidth(row.pixels);
    canvas->SetHeight(row.pixels);
    EXPECT_EQ(canvas->width(), row.expected);
    EXPECT_EQ(canvas->height(), row.expected);
  }
  EXPECT_EQ(canvas->Left(), 104);
  EXPECT_THROW(canvas->SetWidth(std::nanf("")), Error);
  EXPECT_THROW(canvas->SetHeight(INFINITY), Error);
}

TEST(RMCanvas, WhileHiddenUpdateStepsTheSceneWithoutRendering) {
  RMCanvas canvas;
  canvas.resize(100, 100);
  canvas.StartCanvas();
  scene::Frame& spinner = canvas.Factory().CreateFrame(canvas.SceneFrame());
  const float angleRad = 0.25f;
  spinner.SetRotation(nullptr, 0, 1, 0, angleRad);
  canvas.Update();
  canvas.Update();
  EXPECT_EQ(canvas.framesRendered(), 0u);
  // Two steps of 0.25 about y: +z turns toward +x by 0.5 radians.
  const glm::vec4 forward = spinner.parentFromLocal() * glm::vec4(0, 0, 1, 0);
  EXPECT_NEAR(forward.x, std::sin(2 * angleRad), kMatrixTolerance);
  EXPECT_NEAR(forward.z, std::cos(2 * angleRad), kMatrixTolerance);
}

TEST(RMCanvas, RendersOnlyWithArea) {
  RMCanvas canvas;
  canvas.resize(120, 80);
  canvas.StartCanvas();
  canvas.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
  EXPECT_EQ(canvas.FPS(), 0);  // no frame yet
  canvas.Update();
  EXPECT_EQ(canvas.framesRendered(), 1u);

  canvas.SetWidth(0);
  canvas.Update();
  EXPECT_EQ(canvas.framesRendered(), 1u);
  EXPECT_THROW(canvas.grabFrame(), Error);
}

TEST(RMCanvas, FPSCountsTheFramesUpdateRendered) {
  RMCanvas canvas;
  canvas.resize(120, 80);
  canvas.StartCanvas();
  canvas.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
  constexpr int kFrames = 10;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) {
    canvas.Update();
  }
  const double fps = canvas.FPS();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(canvas.framesRendered(), static_cast<std::uint64_t>(kFrames));
  if (elapsed.count() < 1) {
    // Within the first second the rate spans the first to the latest frame: the frames'
    // nine intervals lie inside the elapsed time.
    EXPECT_GE(fps, (kFrames - 1) / elapsed.count());
  } else {
    EXPECT_GT(fps, 0);  // the latest frame lies within the last second
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return canvas.FPS() == 0; }, kWaitMs))
      << "a second after the last frame the rate is still " << canvas.FPS();
}

// Xvfb's presents never wait for a display: on its default path the canvas presents once a
// tick, 1/60 s (Xvfb's screen says 60 Hz), and the frame rate it measures is the ticks'.
TEST(RMCanvas, UpdatePresentsAtMostOnceATick) {
  RMCanvas canvas;
  canvas.resize(120, 80);
  canvas.StartCanvas();
  canvas.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
  ASSERT_TRUE(QTest::qWaitFor([&] { return canvasWindow(canvas)->isExposed(); }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        canvas.Update();
        return canvas.framesRendered() > 0;
      },
      kWaitMs));
  // From just after a present, 30 more take at least 29 ticks (the first of them may come a
  // moment under one tick after `start`).
  const std::chrono::duration<double> tick =
      std::max(std::chrono::duration<double>(1.0 / 60), canvas.refreshInterval());
  constexpr std::uint64_t kMore = 30;
  const std::uint64_t first = canvas.framesRendered();
  const auto start = std::chrono::steady_clock::now();
  while (canvas.framesRendered() < first + kMore) {
    canvas.Update();
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, static_cast<double>(kMore - 1) * tick);
  EXPECT_LE(canvas.FPS(), 1 / tick.count() + 1);
}

// Where nobody sees the canvas the flight goes on at 60 ticks a second: 10 s of a test's
// clock (each read a millisecond) hold 600 ticks, none rendered.
TEST(RMCanvas, WhileUnseenTheTicksKeepTheirTime) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point now{};
  CanvasOptions options;
  options.tickClock = [&] { return now += std::chrono::milliseconds(1); };
  options.waitUntil = [&](Clock::time_point until) { now = std::max(now, until); };
  options.refreshHertz = [] { return 144.0; };
  RMCanvas canvas(nullptr, options);
  canvas.resize(64, 48);
  canvas.StartCanvas();
  int ticks = 0;
  while (ticks < 2000 && now < Clock::time_point{std::chrono::seconds(10)}) {
    canvas.Update();
    ++ticks;
  }
  EXPECT_NEAR(ticks, 600, 1);
  EXPECT_EQ(canvas.framesRendered(), 0u);
}

// The canvas on a clock of the test's own, with screens of the test's rates: each read of
// the clock takes a share of a frame's work (the clock is read as a frame is drawn and as
// it is presented), the pacing wait moves the clock on, and 10 s of that clock pass. A
// window moved to another screen halfway keeps 60 ticks a second; a machine that cannot
// keep up keeps its own rate; without vsync every frame goes as soon as it is drawn. The
// caption's rate is the presents a second.
struct ScreenRow {
  const char* name;
  bool vsync;
  int msPerRead;
  double hertzBefore;
  double hertzAfter;       // from 5 s on
  double presents;         // in the 10 s
  double perSecondBefore;  // FPS at 5 s
  double perSecondAfter;   // FPS at 10 s
};

const ScreenRow kScreenRows[] = {
    {"MovedFrom144To60Hz", true, 1, 144, 60, 600, 60, 60},
    {"MovedFrom60To144Hz", true, 1, 60, 144, 600, 60, 60},
    {"At75Hz", true, 1, 75, 75, 600, 60, 60},
    // A screen slower than the ticks gets a present a refresh, from the first one after the
    // move: 300 frames before, 250 after.
    {"MovedFrom60To50Hz", true, 1, 60, 50, 550, 60, 50},
    // 24 ms a frame: 10 s / 24 ms frames, 1 s / 24 ms a second.
    {"TooSlowFor144Hz", true, 12, 144, 144, 416.67, 41.67, 41.67},
    // 10 ms a frame, nothing held: 100 a second on a 60 Hz screen.
    {"UnpacedWithoutVsync", false, 5, 60, 60, 1000, 100, 100},
};

class ScreenTable : public ::testing::TestWithParam<ScreenRow> {};

TEST_P(ScreenTable, PresentsOnceATickWhateverTheScreen) {
  using Clock = std::chrono::steady_clock;
  const ScreenRow& row = GetParam();
  Clock::time_point now{};
  double hertz = row.hertzBefore;
  bool waitedAhead = false;  // a wait for a time after the clock's
  CanvasOptions options;
  options.vsync = row.vsync;
  options.tickClock = [&] { return now += std::chrono::milliseconds(row.msPerRead); };
  options.waitUntil = [&](Clock::time_point until) {
    waitedAhead = waitedAhead || until > now;
    now = std::max(now, until);
  };
  options.refreshHertz = [&] { return hertz; };
  RMCanvas canvas(nullptr, options);
  canvas.resize(64, 48);
  canvas.StartCanvas();
  canvas.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
  ASSERT_TRUE(QTest::qWaitFor([&] { return canvasWindow(canvas)->isExposed(); }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        canvas.Update();
        return canvas.framesRendered() > 0;
      },
      kWaitMs));
  const std::uint64_t first = canvas.framesRendered();
  const Clock::time_point start = now;
  // While unseen the canvas sleeps instead of reading the clock: the frames are bounded.
  auto flyUntil = [&](std::chrono::seconds at) {
    for (int n = 0; n < 2000 && now < start + at; ++n) {
      ASSERT_TRUE(canvas.seen());
      canvas.Update();
    }
  };
  flyUntil(std::chrono::seconds(5));
  EXPECT_NEAR(canvas.FPS(), row.perSecondBefore, 1);
  EXPECT_EQ(canvas.refreshInterval().count(), 1 / row.hertzBefore);
  hertz = row.hertzAfter;
  flyUntil(std::chrono::seconds(10));
  EXPECT_NEAR(static_cast<double>(canvas.framesRendered() - first), row.presents, 1);
  EXPECT_NEAR(canvas.FPS(), row.perSecondAfter, 1);
  EXPECT_EQ(waitedAhead, row.vsync && row.msPerRead == 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenTable, ::testing::ValuesIn(kScreenRows),
                         [](const ::testing::TestParamInfo<ScreenRow>& row) {
                           return std::string(row.param.name);
                         });

TEST(RMCanvas, TakesTheFocusWhenItsWindowOpens) {
  QWidget top;
  top.resize(400, 200);
  RMCanvas* canvas = new RMCanvas(&top);
  canvas->setGeometry(104, 0, 296, 200);
  auto* other = new QLineEdit(&top);
  other->setGeometry(0, 0, 100, 24);
  QWidget::setTabOrder(canvas, other);
  canvas->StartCanvas();
  top.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
  EXPECT_EQ(top.focusWidget(), canvas);
}

struct KeyEvent {
  bool down;
  int code;
  int shift;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
  friend std::ostream& operator<<(std::ostream& out, const KeyEvent& e) {
    return out << (e.down ? "KeyDown(" : "KeyUp(") << e.code << ", " << e.shift << ")";
  }
};

// Everything the canvas raises, in order.
std::vector<KeyEvent>& recordKeys(RMCanvas& canvas, std::vector<KeyEvent>& events) {
  QObject::connect(&canvas, &RMCanvas::KeyDown, [&events](std::int16_t code, std::int16_t shift) {
    events.push_back({true, code, shift});
  });
  QObject::connect(&canvas, &RMCanvas::KeyUp, [&events](std::int16_t code, std::int16_t shift) {
    events.push_back({false, code, shift});
  });
  return events;
}

TEST(RMCanvas, AutoRepeatReleasesAreNoKeyUp) {
  RMCanvas canvas;
  std::vector<KeyEvent> events;
  recordKeys(canvas, events);
  auto send = [&](QEvent::Type type, bool autoRepeat) {
    QKeyEvent event(type, Qt::Key_Home, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(&canvas, &event);
  };
  send(QEvent::KeyPress, false);
  send(QEvent::KeyRelease, true);
  send(QEvent::KeyPress, true);
  send(QEvent::KeyRelease, false);
  const std::vector<KeyEvent> expected{{true, 36, 0}, {true, 36, 0}, {false, 36, 0}};
  EXPECT_EQ(events, expected);
}

TEST(RMCanvas, KeysReachingTheViewWindowGoToTheCanvas) {
  QWidget top;
  top.resize(300, 200);
  RMCanvas* canvas = new RMCanvas(&top);
  canvas->setGeometry(50, 0, 250, 200);
  std::vector<KeyEvent> events;
  recordKeys(*canvas, events);
  canvas->StartCanvas();
  top.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
  QWindow* view = canvasWindow(*canvas);
  ASSERT_NE(view, nullptr);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::ShiftModifier);
  QCoreApplication::sendEvent(view, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::ShiftModifier);
  QCoreApplication::sendEvent(view, &release);
  const std::vector<KeyEvent> expected{{true, 37, 1}, {false, 37, 1}};
  EXPECT_EQ(events, expected);
}

// Which window the window system focuses.
enum class FocusTarget { TopLevel, ViewWindow };

const char* focusName(FocusTarget target) {
  return target == FocusTarget::TopLevel ? "TopLevel" : "ViewWindow";
}

void PrintTo(FocusTarget target, std::ostream* out) { *out << focusName(target); }

class RealKeysTest : public ::testing::TestWithParam<FocusTarget> {};

// One xdotool command, and what must have arrived before the next step may run (nothing
// when the step need not wait).
struct KeyStep {
  std::string xdotool;
  std::function<bool(const std::vector<KeyEvent>&)> until;
};

// F12: a key none of the steps uses, tapped after them.
constexpr KeyEvent kMarkerDown{true, 123, 0};
constexpr KeyEvent kMarkerUp{false, 123, 0};

// The events the steps raise, in order. The X server delivers events in the order they
// happen, so once the marker tapped after the last step has arrived, all of the steps'
// events have, and nothing of them can follow.
std::vector<KeyEvent> play(RMCanvas& canvas, std::vector<KeyEvent>& events,
                           const std::vector<KeyStep>& steps) {
  events.clear();
  for (const KeyStep& step : steps) {
    SCOPED_TRACE(step.xdotool);
    EXPECT_EQ(run("xdotool " + step.xdotool), 0);
    if (step.until) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return step.until(events); }, kWaitMs));
    }
  }
  EXPECT_EQ(run("xdotool key F12"), 0);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return events.size() >= 2 && events.back() == kMarkerUp; }, kWaitMs));
  EXPECT_TRUE(canvas.hasFocus());
  std::vector<KeyEvent> got = events;
  if (got.size() >= 2 && got.back() == kMarkerUp && got[got.size() - 2] == kMarkerDown) {
    got.resize(got.size() - 2);
  }
  return got;
}

// Until `key` has gone down `times` times: the press and then its repeats.
std::function<bool(const std::vector<KeyEvent>&)> downs(int key, std::size_t times) {
  return [key, times](const std::vector<KeyEvent>& got) {
    return static_cast<std::size_t>(std::count(got.begin(), got.end(), KeyEvent{true, key, 0})) >=
           times;
  };
}

TEST_P(RealKeysTest, TapHoldAndChordGiveTheirKeyDownAndKeyUp) {
  QWidget top;
  top.resize(500, 300);
  RMCanvas* canvas = new RMCanvas(&top);
  canvas->setGeometry(104, 0, 396, 300);
  auto* other = new QLineEdit(&top);
  other->setGeometry(0, 0, 100, 24);
  QWidget::setTabOrder(canvas, other);
  std::vector<KeyEvent> events;
  recordKeys(*canvas, events);
  canvas->StartCanvas();
  EXPECT_TRUE(canvas->detectableAutoRepeat());
  top.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));

  QWindow* focused = top.windowHandle();
  if (GetParam() == FocusTarget::ViewWindow) {
    focused = canvasWindow(*canvas);
    ASSERT_NE(focused, nullptr);
  }
  // As a window manager focuses a window: SetInputFocus on it.
  ASSERT_EQ(run("xdotool windowfocus --sync " + std::to_string(focused->winId())), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == focused; }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->hasFocus(); }, kWaitMs));

  // The X server repeats a held key only after kAutoRepeatDelayMs; each step of one xdotool
  // command below takes a small fraction of that, so nothing repeats within it.
  EXPECT_EQ(play(*canvas, events, {{"key End", {}}}),
            (std::vector<KeyEvent>{{true, 35, 0}, {false, 35, 0}}));

  // Held until it has repeated twice: KeyDown at each repeat, one KeyUp at the end.
  {
    const std::vector<KeyEvent> got =
        play(*canvas, events, {{"keydown Home", downs(36, 3)}, {"keyup Home", {}}});
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got.back(), (KeyEvent{false, 36, 0}));
    for (std::size_t i = 0; i + 1 < got.size(); ++i) {
      EXPECT_EQ(got[i], (KeyEvent{true, 36, 0})) << "event " << i;
    }
  }

  EXPECT_EQ(play(*canvas, events, {{"keydown Left keydown Up keyup Up keyup Left", {}}}),
            (std::vector<KeyEvent>{{true, 37, 0}, {true, 38, 0}, {false, 38, 0}, {false, 37, 0}}));

  // Two keys held together until the later one has repeated twice: only it repeats, each
  // is released once.
  {
    const std::vector<KeyEvent> got =
        play(*canvas, events,
             {{"keydown Right keydown Down", downs(40, 3)}, {"keyup Down keyup Right", {}}});
    ASSERT_GE(got.size(), 5u);
    EXPECT_EQ(got.front(), (KeyEvent{true, 39, 0}));
    const std::vector<KeyEvent> ending{{false, 40, 0}, {false, 39, 0}};
    EXPECT_EQ(std::vector<KeyEvent>(got.end() - 2, got.end()), ending);
    for (std::size_t i = 1; i + 2 < got.size(); ++i) {
      EXPECT_EQ(got[i], (KeyEvent{true, 40, 0})) << "event " << i;
    }
  }

  // The letter's events carry the shift state while Shift is down.
  {
    const std::vector<KeyEvent> got =
        play(*canvas, events, {{"keydown shift keydown a keyup a keyup shift", {}}});
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].code, 16);
    EXPECT_EQ(got[1], (KeyEvent{true, 'A', 1}));
    EXPECT_EQ(got[2], (KeyEvent{false, 'A', 1}));
    EXPECT_EQ(got[3].code, 16);
    EXPECT_FALSE(got[3].down);
  }
}

INSTANTIATE_TEST_SUITE_P(Focus, RealKeysTest,
                         ::testing::Values(FocusTarget::TopLevel, FocusTarget::ViewWindow),
                         [](const ::testing::TestParamInfo<FocusTarget>& row) {
                           return std::string(focusName(row.param));
                         });

// KeyPressed comes once for each key that goes down, never at the server's repeats of a
// held key, and also for a press that another client sends to the window.
TEST(RMCanvas, KeyPressedComesOnceAPressAndNeverAtARepeat) {
  QWidget top;
  top.resize(500, 300);
  RMCanvas* canvas = new RMCanvas(&top);
  canvas->setGeometry(104, 0, 396, 300);
  std::vector<KeyEvent> events;
  recordKeys(*canvas, events);
  std::vector<int> pressed;
  QObject::connect(canvas, &RMCanvas::KeyPressed,
                   [&pressed](std::int16_t code, std::int16_t) { pressed.push_back(code); });
  canvas->StartCanvas();
  top.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
  const std::string window = std::to_string(top.windowHandle()->winId());
  ASSERT_EQ(run("xdotool windowfocus --sync " + window), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->hasFocus(); }, kWaitMs));

  const std::vector<KeyEvent> held =
      play(*canvas, events, {{"keydown Home", downs(36, 4)}, {"keyup Home", {}}});
  EXPECT_GE(held.size(), 5u);
  EXPECT_EQ(pressed, (std::vector<int>{36, 123}));  // Home, then the marker F12

  pressed.clear();
  play(*canvas, events, {{"key End End", {}}});
  EXPECT_EQ(pressed, (std::vector<int>{35, 35, 123}));

  pressed.clear();
  ASSERT_EQ(run("xdotool key --window " + window + " F12"), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !pressed.empty(); }, kWaitMs));
  EXPECT_EQ(pressed, (std::vector<int>{123}));
}

// What the window shows on the screen after Update, read back from the X server.
class PresentedViewTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PresentedViewTest, WindowShowsTheRenderedViewAtItsDevicePixels) {
  if (QString(GetParam()) != "1" && !inChildProcess()) {
    runInChildProcess({{"QT_SCALE_FACTOR", GetParam()}});
    return;
  }
  RMCanvas canvas;
  canvas.resize(200, 150);
  canvas.StartCanvas();
  canvas.SceneFrame().SetSceneBackgroundRGB(0, 1, 1);
  scene::Mesh& box = canvas.CreateBox(4, 4, 4);
  box.GetFace(0).SetColorRGB(1, 0.5f, 0);
  scene::Frame& frame = canvas.Factory().CreateFrame(canvas.SceneFrame());
  frame.SetPosition(nullptr, 0, 0, 10);
  frame.AddVisual(box);
  canvas.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));

  // Face 0 turned toward -z: lit at 0.725 (worked out in renderer_test.cpp), so (1, 0.5, 0)
  // shows as (184.9, 92.4, 0).
  const QColor front(185, 92, 0);
  const QColor sky(0, 255, 255);
  const auto showsTheView = [&](const QImage& image) {
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    return std::abs(centre.red() - front.red()) <= kChannelTolerance &&
           std::abs(centre.green() - front.green()) <= kChannelTolerance &&
           std::abs(centre.blue() - front.blue()) <= kChannelTolerance &&
           image.pixelColor(1, 1) == sky;
  };
  // The X server shows a presented frame a little later: render until the screen has it.
  QImage shown;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        canvas.Update();
        shown = canvas.screen()->grabWindow(canvas.winId()).toImage();
        return showsTheView(shown);
      },
      kWaitMs))
      << "the screen shows "
      << shown.pixelColor(shown.width() / 2, shown.height() / 2).name().toStdString();

  const qreal ratio = canvas.devicePixelRatio();
  EXPECT_DOUBLE_EQ(ratio, QString(GetParam()).toDouble());
  const QImage grabbed = canvas.grabFrame();
  EXPECT_EQ(grabbed.size(), QSize(200, 150) * ratio);
  EXPECT_DOUBLE_EQ(grabbed.devicePixelRatio(), ratio);
  EXPECT_EQ(shown.size(), grabbed.size());
  EXPECT_TRUE(showsTheView(grabbed));
}

INSTANTIATE_TEST_SUITE_P(Scale, PresentedViewTest, ::testing::Values("1", "2"),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                           return std::string("Ratio") + row.param;
                         });

}  // namespace
}  // namespace canvas
