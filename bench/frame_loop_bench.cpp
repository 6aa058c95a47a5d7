// Frame-loop benchmark of the canvas: renders N frames of an airfield-like scene of about
// 120 boxes at 651 x 291 with vsync off, then N frames of a bare loop that only clears and
// presents the same kind of window (a native OpenGL window in a widget container) at the
// same size and surface format, and prints frames per second and processor time per
// frame of both and their ratio.
//
//   frame_loop_bench [frames]      (default 3000; run under X, e.g. scripts/bench.sh)
#include "canvas/renderer.h"
#include "canvas/rm_canvas.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTest>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <functional>
#include <string>

namespace {

// Times two loops through the same measure function, so that their figures can be divided by each
// other. main runs sceneLoop and then bareLoop; each opens its own window, waits until it is
// exposed and hands measure a function that dispatches events and presents one frame. Both also
// pass back the surface format they really got, which main prints beside the figures to show
// whether like was compared with like. A failure in either is thrown and ends the run in main with
// status 1.
constexpr int kWidth = 651;
constexpr int kHeight = 291;
// Run before the clocks are read, so that the one-off costs of the first frames stay out of the
// averages.
constexpr int kWarmUpFrames = 100;

// Seconds and nanoseconds are joined into one number: 2 s and 500,000,000 ns give 2.5. The
// starting point has no meaning here; measure uses only differences.
double cpuSeconds(clockid_t clock) {
  timespec t{};
  if (clock_gettime(clock, &t) != 0) {
    throw std::runtime_error("clock_gettime failed");
  }
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Averages over the counted frames. The process figure can exceed the wall time of a frame when
// several threads work at once.
struct Figures {
  double framesPerSecond;
  double processCpuMsPerFrame;  // every thread of the process (llvmpipe renders on several)
  double mainCpuMsPerFrame;     // the loop's own thread
};

// Runs `frame` (one event dispatch and one presented frame) `frames` times.
Figures measure(int frames, const std::function<void()>& frame) {
  for (int i = 0; i < kWarmUpFrames; ++i) {
    frame();
  }
  const auto start = std::chrono::steady_clock::now();
  const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const double mainStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  for (int i = 0; i < frames; ++i) {
    frame();
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
  const double mainThread = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainStart;
  // For example, 3000 frames in 1.5 s of wall time with 3 s of processor time give 2000 frames a
  // second and 1 ms a frame. `frames` must be above zero, which main checks.
  return {frames / wall, 1000 * process / frames, 1000 * mainThread / frames};
}

// An airfield-like scene: ground, base, runway, 100 stripes, two strips, slab, block,
// eleven markers, a sight cube on the camera and one light out of range.
void buildScene(canvas::RMCanvas& canvas) {
  canvas::Root& root = canvas.Factory();
  canvas::Frame& scene = canvas.SceneFrame();
  // No two points of the 5000 by 5000 ground are more than about 7,070 apart, so from a camera
  // above it the back clipping distance cuts nothing off.
  canvas.Viewport().SetBack(9000);
  scene.SetSceneBackgroundRGB(0, 1, 1);
  // Makes a new frame on each call but takes the mesh by reference, so one mesh can stand in many
  // places.
  auto place = [&](canvas::Frame& parent, canvas::Mesh& mesh, float x, float y, float z) {
    canvas::Frame& frame = root.CreateFrame(parent);
    frame.AddVisual(mesh);
    frame.SetPosition(nullptr, x, y, z);
  };
  // Only faces 4 and 5 get the colour; the other four keep the one CreateBox gives them.
  auto box = [&](float w, float h, float d, canvas::Color top) -> canvas::Mesh& {
    canvas::Mesh& mesh = canvas.CreateBox(w, h, d);
    mesh.GetFace(4).SetColorRGB(top.r, top.g, top.b);
    mesh.GetFace(5).SetColorRGB(top.r, top.g, top.b);
    return mesh;
  };
  // One mesh serves all 100 stripes. The columns run from x = -19.2 to -16.0 in steps of 0.8,
  // twice a stripe's width, and the rows from z = -92.5 to 97.5 in steps of 10, twice its length,
  // so the gaps are as large as the stripes.
  canvas::Mesh& stripe = canvas.CreateBox(0.4f, 0.05f, 5);
  for (int column = 0; column < 5; ++column) {
    for (int row = 0; row < 20; ++row) {
      place(scene, stripe, -19.2f + 0.8f * static_cast<float>(column), -59.95f,
            -92.5f + 10.0f * static_cast<float>(row));
    }
  }
  const canvas::Color grey{0.5f, 0.5f, 0.5f};
  place(scene, box(50, 0.025f, 200, {0.25f, 0.25f, 0.25f}), 0, -60, 0);
  place(scene, canvas.CreateBox(35, 0.05f, 35), 7.5f, -60, -7.5f);
  place(scene, box(30, 0.05f, 5, grey), 0, -60, -42.5f);
  place(scene, box(5, 0.05f, 20, grey), 17.5f, -60, -35);
  place(scene, box(5, 0.05f, 190, grey), -17.5f, -59.975f, 0);
  // Hung on the camera's frame, so it moves along with the view.
  place(canvas.CameraFrame(), canvas.CreateBox(0.1f, 0.1f, 0.1f), 0, 0, 0.25f);
  place(scene, canvas.CreateBox(10, 5, 15), 15, -57.5f, -12.5f);
  place(scene, box(5000, 0.01f, 5000, {0.5f, 0.9f, 0.5f}), 0, -61, 25);
  canvas::Light& light = root.CreateLightRGB(canvas::Light::kPoint, 1, 1, 1);
  // The light stands at height 1000 and the boxes placed in the scene lie below -50, so the height
  // alone puts them more than 1,050 away, beyond the range of 900.
  light.SetRange(900);
  canvas::Frame& lightFrame = root.CreateFrame(scene);
  lightFrame.AddLight(light);
  lightFrame.SetPosition(nullptr, 1000, 1000, 1000);
  canvas::Mesh& marker = canvas.CreateBox(2, 0.5f, 1);
  marker.GetFace(0).SetColorRGB(1, 1, 0);
  marker.GetFace(1).SetColorRGB(1, 1, 0);
  // The bound is inclusive: eleven markers, from z = 180 to z = 580.
  for (int i = 0; i <= 10; ++i) {
    place(scene, marker, -17.5f, -58, 180.0f + 40.0f * static_cast<float>(i));
  }
  canvas.CameraFrame().SetPosition(&canvas.CameraFrame(), -17.5f, -59.5f, -80);
}

Figures sceneLoop(int frames, QSurfaceFormat& format) {
  canvas::RMCanvas canvas(nullptr, canvas::CanvasOptions{.vsync = false});
  canvas.resize(kWidth, kHeight);
  canvas.StartCanvas();
  buildScene(canvas);
  canvas.show();
  if (!QTest::qWaitForWindowExposed(&canvas)) {
    throw std::runtime_error("the canvas window was not exposed");
  }
  // Read only after the window is exposed, to report the format in use and not the one asked for.
  format = canvas.surfaceFormat();
  // Each call of `place` hangs one box on one frame: 100 stripes, 8 single boxes and 11 markers
  // make 119. The scene, camera and light frames carry none, hence the 3 taken off. Another frame
  // without a box would have to be added to that number.
  std::printf("scene: %zu frames, %zu boxes drawn a frame\n", canvas.Factory().frames().size(),
              canvas.Factory().frames().size() - 3);
  return measure(frames, [&] {
    QCoreApplication::processEvents();
    canvas.Update();
  });
}

// Repeats the canvas's window set-up without its drawing, as the base of the comparison. The
// container owns `window` and goes with `host`; `context` is declared later and is therefore
// destroyed first, while its window still exists.
Figures bareLoop(int frames, QSurfaceFormat& format) {
  QWidget host;
  host.resize(kWidth, kHeight);
  auto* window = new QWindow;
  window->setSurfaceType(QSurface::OpenGLSurface);
  window->setFormat(canvas::Renderer::requestedFormat(false));
  QWidget* container = QWidget::createWindowContainer(window, &host);
  container->setGeometry(0, 0, kWidth, kHeight);
  host.show();
  if (!QTest::qWaitForWindowExposed(&host) ||
      !QTest::qWaitFor([&] { return window->isExposed(); })) {
    throw std::runtime_error("the bare window was not exposed");
  }
  QOpenGLContext context;
  context.setFormat(window->requestedFormat());
  if (!context.create() || !context.makeCurrent(window)) {
    throw std::runtime_error("no OpenGL context for the bare window");
  }
  format = context.format();
  QOpenGLFunctions* gl = context.functions();
  // Dispatches events just as the scene's loop does, so that this cost is in both figures. The
  // colour cleared to is the scene's background.
  return measure(frames, [&] {
    QCoreApplication::processEvents();
    if (!context.makeCurrent(window)) {
      throw std::runtime_error("makeCurrent failed on the bare window");
    }
    gl->glClearColor(0, 1, 1, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    context.swapBuffers(window);
  });
}

// A swap interval of 0 means that presenting does not wait for the display; any other value would
// cap the frame rates and spoil the ratio.
std::string describe(const QSurfaceFormat& f) {
  return "OpenGL " + std::to_string(f.majorVersion()) + "." + std::to_string(f.minorVersion()) +
         ", " + std::to_string(f.samples()) + " samples, depth " +
         std::to_string(f.depthBufferSize()) + ", swap interval " +
         std::to_string(f.swapInterval());
}

void print(const char* name, const Figures& f) {
  std::printf(
      "%-6s %9.1f frames/s  %7.3f ms processor time a frame (all threads)  %7.3f ms (loop "
      "thread)\n",
      name, f.framesPerSecond, f.processCpuMsPerFrame, f.mainCpuMsPerFrame);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    QApplication app(argc, argv);
    // Read after QApplication is constructed, which removes the options it knows from argc and
    // argv. Text that is not a number becomes 0 and ends in the usage message with status 2.
    const int frames = argc > 1 ? std::atoi(argv[1]) : 3000;
    if (frames <= 0) {
      std::fprintf(stderr, "usage: %s [frames]\n", argv[0]);
      return 2;
    }
    std::printf("%d frames at %d x %d, vsync off\n", frames, kWidth, kHeight);
    QSurfaceFormat sceneFormat;
    QSurfaceFormat bareFormat;
    // The first canvas is destroyed when sceneLoop returns, so the two windows never compete for
    // the processor.
    const Figures scene = sceneLoop(frames, sceneFormat);
    const Figures bare = bareLoop(frames, bareFormat);
    std::printf("canvas window: %s\nbare window:   %s\n", describe(sceneFormat).c_str(),
                describe(bareFormat).c_str());
    print("canvas", scene);
    print("bare", bare);
    // At 1200 against 4000 frames a second the first ratio is 0.300. The second goes the other
    // way: above 1, the canvas uses more processor time a frame.
    std::printf("ratio canvas/bare: %.3f of the frame rate, %.2f x the processor time a frame\n",
                scene.framesPerSecond / bare.framesPerSecond,
                scene.processCpuMsPerFrame / bare.processCpuMsPerFrame);
    std::fflush(stdout);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "frame_loop_bench: %s\n", e.what());
    return 1;
  }
}
