// SPDX-License-Identifier: MIT
// Tick benchmark: the real main window's tick (the airfield built by the program itself,
// thrust given with Home so the aircraft rolls down the runway) against the same-scene
// floor: the cheapest renderer of the same pixels this benchmark knows. The floor builds
// the airfield with the program's own BuildScenery, works out each face's colour (ambient
// and sun) once, and draws every triangle from one static vertex buffer with a flat shader
// in one draw, four samples a pixel, in a native OpenGL window in a widget container like
// the canvas's. It comes in two kinds, both measured: into a window of four samples
// (the driver resolves them as it presents), and into a four-sample framebuffer resolved
// into a one-sample window, as the canvas does. The program and the floors alternate in
// segments in the same process, with the program's sample count fixed at four; then the
// program runs with the count it chooses, flat out and paced at 60 ticks a second. It also
// measures the start-up (launch to the message box, Return to the first frame, with a
// cold and a warm shader cache) and the peak resident memory, each in a fresh process.
//
//   tick_bench [segments [ticks a segment]]     (default 8 x 100; run under X, see
//                                                scripts/bench.sh)
// The program re-runs itself for each measurement: tick_bench --loop WxH SEGMENTS TICKS
// and tick_bench --start-up WxH LAUNCH_NS; the run pinned to four processors is a --loop
// run under taskset -c 0-3 (with the X server, when TARVOLO_BENCH_XSERVER_PID names it).
#include "app/frm_main.h"
#include "app/scenery.h"
#include "canvas/renderer.h"
#include "canvas/rm_canvas.h"
#include "canvas/view_math.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QOpenGLVersionFunctionsFactory>
#include <QOpenGLVertexArrayObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QWindow>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

using tarvolo::frmMain;

constexpr QSize kSizes[] = {{651, 291}, {1280, 720}, {1920, 1080}};
/// The run pinned to four processors (taskset -c 0-3).
constexpr QSize kPinnedSize{1920, 1080};
constexpr const char* kPinnedProcessors = "0-3";
constexpr int kWarmUpTicks = 50;
/// Ticks flown with the count the canvas chooses before it is read: enough for it to try
/// four samples, then one, at any size.
constexpr int kChoosingTicks = 150;
/// Ticks measured with the chosen count.
constexpr int kChosenTicks = 300;
/// Home presses before measuring: thrust 0.03, slow enough to stay over the runway.
constexpr int kHomePresses = 10;
/// The paced run: ticks at 60 a second, as vsync gives on a 60 Hz display.
constexpr int kPacedTicks = 180;
constexpr double kPacedRate = 60;
/// How long the replaced message box stays up, as a user reading it.
constexpr std::chrono::milliseconds kReadingTime{800};
/// Ticks flown after the first frame before the peak resident memory is read.
constexpr int kFlightTicks = 600;
constexpr int kStartUpRuns = 5;

double nowNs() {
  return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count());
}

/// Processor time used so far, seconds, user and system: by the whole process
/// (RUSAGE_SELF) or by the calling thread (RUSAGE_THREAD).
double cpuSeconds(int who) {
  rusage usage{};
  if (getrusage(who, &usage) != 0) {
    throw std::runtime_error("getrusage failed");
  }
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/// The peak resident memory of this process so far, MB (VmHWM).
double peakResidentMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::stod(line.substr(6)) / 1024;
    }
  }
  throw std::runtime_error("no VmHWM in /proc/self/status");
}

/// Where the resident memory lies now, MB by kind of mapping (from /proc/self/smaps), as
/// key=value pairs: the Mesa and LLVM libraries, Qt's, the other libraries, font files,
/// shared memory (the X server's images), and anonymous memory and the heap (the driver's
/// buffers and compiled shaders, Qt's and ours).
std::string residentByKind() {
  std::ifstream smaps("/proc/self/smaps");
  std::map<std::string, double> kb;
  std::string kind = "anonymous";
  for (std::string line; std::getline(smaps, line);) {
    const bool header = !line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
                        line.find('-') < line.find(' ');
    if (header) {
      std::size_t at = 0;
      for (int field = 0; field < 5 && at != std::string::npos; ++field) {
        at = line.find_first_not_of(' ', line.find(' ', at));
      }
      const std::string path = at == std::string::npos ? "" : line.substr(at);
      auto has = [&](const char* part) { return path.find(part) != std::string::npos; };
      if (path.empty() || path[0] == '[') {
        kind = "anonymous";
      } else if (has("LLVM") || has("dri") || has("gallium") || has("libGL") || has("glapi") ||
                 has("mesa")) {
        kind = "mesa";
      } else if (has("Qt6") || has("qt6")) {
        kind = "qt";
      } else if (has("/fonts/") || has("fontconfig")) {
        kind = "fonts";
      } else if (has("/dev/shm") || has("SYSV") || has("memfd")) {
        kind = "shared";
      } else if (has(".so")) {
        kind = "libraries";
      } else {
        kind = "program";
      }
    } else if (line.rfind("Rss:", 0) == 0) {
      kb[kind] += std::stod(line.substr(4));
    }
  }
  std::string pairs;
  for (const auto& [name, value] : kb) {
    pairs += " " + name + "=" + std::to_string(value / 1024);
  }
  return pairs;
}

struct Segment {
  double wallSeconds = 0;
  double processCpuSeconds = 0;
  double mainCpuSeconds = 0;
  int frames = 0;
};

Segment measure(int frames, const std::function<void()>& frame) {
  const double wall0 = nowNs();
  const double process0 = cpuSeconds(RUSAGE_SELF);
  const double main0 = cpuSeconds(RUSAGE_THREAD);
  for (int i = 0; i < frames; ++i) {
    frame();
  }
  return {(nowNs() - wall0) * 1e-9, cpuSeconds(RUSAGE_SELF) - process0,
          cpuSeconds(RUSAGE_THREAD) - main0, frames};
}

/// The real main window, started with the message box replaced, its canvas `size` big,
/// placed at the screen's top left corner.
std::unique_ptr<frmMain> startProgram(QSize size, std::function<void()> startMessage, bool vsync,
                                      std::optional<int> samples = std::nullopt) {
  frmMain::Options options;
  options.canvas.vsync = vsync;
  options.canvas.samples = samples;
  options.showStartMessage = std::move(startMessage);
  options.endProgram = [](int status) { std::exit(status); };
  auto form = std::make_unique<frmMain>(options);
  if (!form->startUp()) {
    throw std::runtime_error("the main window closed during start-up");
  }
  form->move(0, 0);
  const QSize client(form->canvasControl().Left() + size.width(), size.height());
  form->resize(form->size() - form->clientArea().size() + client);
  if (!QTest::qWaitForWindowExposed(form.get()) ||
      !QTest::qWaitFor([&] { return form->canvasControl().size() == size; })) {
    throw std::runtime_error("the main window did not show its canvas at the asked size");
  }
  return form;
}

/// One tick of the program; throws when it closed the window.
void tickOrThrow(frmMain& form) {
  if (!form.tick()) {
    throw std::runtime_error("the main window closed");
  }
}

void pressHome(frmMain& form) {
  for (int i = 0; i < kHomePresses; ++i) {
    QTest::keyClick(&form.canvasControl(), Qt::Key_Home);
  }
}

constexpr const char* kFloorVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;  // scene coordinates
layout(location = 1) in vec3 aColor;     // the face's colour, lit
uniform mat4 uClipFromWorld;
flat out vec3 vColor;
void main() {
  vColor = aColor;
  gl_Position = uClipFromWorld * vec4(aPosition, 1.0);
}
)";

constexpr const char* kFloorFragmentShader = R"(#version 330 core
flat in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

struct FloorVertex {
  std::array<float, 3> position;
  std::array<float, 3> color;
};

/// The airfield as the floor draws it: BuildScenery's boxes in scene order (those on the
/// camera lie nearer than the front clipping distance and are left out), each triangle in
/// scene coordinates with its face's colour under the ambient and the sun. The program's
/// one point light reaches none of them.
std::vector<FloorVertex> floorScene() {
  canvas::Root root;
  canvas::Frame& camera = root.CreateFrame(root.sceneFrame());
  tarvolo::Scenery scenery;
  tarvolo::BuildScenery(scenery, root, camera, [] { return true; });
  // The unit box of the canvas, two triangles a face, faces in the order of Mesh, each
  // triangle clockwise on the screen seen from outside.
  struct FaceAxes {
    glm::vec3 normal, u;
  };
  const FaceAxes faces[] = {{{0, 0, -1}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}},
                            {{-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},
                            {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, 1}}};
  const std::pair<float, float> corners[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  std::vector<FloorVertex> vertices;
  for (const auto& frame : root.frames()) {
    if (frame->parent() == &camera) {
      continue;
    }
    const glm::mat4 worldFromLocal = frame->worldFromLocal();
    for (const canvas::Mesh* mesh : frame->visuals()) {
      const glm::mat4 worldFromBox = glm::scale(worldFromLocal, mesh->size());
      const glm::mat3 normalFromBox = glm::transpose(glm::inverse(glm::mat3(worldFromBox)));
      for (int f = 0; f < canvas::Mesh::kFaceCount; ++f) {
        const FaceAxes& axes = faces[f];
        const glm::vec3 v = glm::cross(axes.normal, axes.u);
        const glm::vec3 normal = glm::normalize(normalFromBox * axes.normal);
        const float light = canvas::lighting::kAmbient +
                            canvas::lighting::sunStrength() *
                                std::max(glm::dot(normal, canvas::lighting::towardSun()), 0.0f);
        const glm::vec3 color = glm::min(canvas::toGlm(mesh->face(f).color()) * light, 1.0f);
        for (const auto& [su, sv] : corners) {
          const glm::vec3 unit = 0.5f * axes.normal + 0.5f * su * axes.u + 0.5f * sv * v;
          const glm::vec3 p(worldFromBox * glm::vec4(unit, 1.0f));
          vertices.push_back({{p.x, p.y, p.z}, {color.r, color.g, color.b}});
        }
      }
    }
  }
  return vertices;
}

/// The same-scene floor in a window of the canvas's kind: a native OpenGL window in a
/// widget container. `windowSamples`: four, the driver resolving them as it presents; or
/// none, drawn into a four-sample framebuffer and resolved into the window, as the canvas
/// does.
struct Floor {
  QWidget host;
  QWindow* window = new QWindow;
  QOpenGLContext context;
  QOpenGLFunctions_3_3_Core* gl = nullptr;
  QOpenGLShaderProgram program;
  QOpenGLBuffer buffer{QOpenGLBuffer::VertexBuffer};
  QOpenGLVertexArrayObject vertexArray;
  std::unique_ptr<QOpenGLFramebufferObject> multisampled;
  GLint clipFromWorld = -1;
  GLsizei vertexCount = 0;
  QSize size;

  Floor(QSize pixels, QPoint place, bool windowSamples) : size(pixels) {
    host.move(place);
    host.resize(size);
    window->setSurfaceType(QSurface::OpenGLSurface);
    QSurfaceFormat format = canvas::Renderer::requestedFormat(false);
    format.setSamples(windowSamples ? 4 : 0);
    window->setFormat(format);
    QWidget* container = QWidget::createWindowContainer(window, &host);
    container->setGeometry(QRect(QPoint(0, 0), size));
    host.show();
    if (!QTest::qWaitForWindowExposed(&host) ||
        !QTest::qWaitFor([&] { return window->isExposed(); })) {
      throw std::runtime_error("the floor's window was not exposed");
    }
    context.setFormat(window->requestedFormat());
    if (!context.create() || !context.makeCurrent(window)) {
      throw std::runtime_error("no OpenGL context for the floor's window");
    }
    gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(&context);
    if (gl == nullptr || !gl->initializeOpenGLFunctions() ||
        !program.addShaderFromSourceCode(QOpenGLShader::Vertex, kFloorVertexShader) ||
        !program.addShaderFromSourceCode(QOpenGLShader::Fragment, kFloorFragmentShader) ||
        !program.link() || !vertexArray.create()) {
      throw std::runtime_error("the floor's shader program or vertex array failed");
    }
    clipFromWorld = program.uniformLocation("uClipFromWorld");
    const std::vector<FloorVertex> vertices = floorScene();
    vertexCount = static_cast<GLsizei>(vertices.size());
    vertexArray.bind();
    if (!buffer.create() || !buffer.bind()) {
      throw std::runtime_error("the floor's vertex buffer failed");
    }
    buffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
    buffer.allocate(vertices.data(), static_cast<int>(vertices.size() * sizeof(FloorVertex)));
    for (GLuint at : {0u, 1u}) {
      gl->glEnableVertexAttribArray(at);
      gl->glVertexAttribPointer(
          at, 3, GL_FLOAT, GL_FALSE, sizeof(FloorVertex),
          reinterpret_cast<const void*>(at == 0 ? offsetof(FloorVertex, position)
                                                : offsetof(FloorVertex, color)));
    }
    if (!windowSamples) {
      multisampled = std::make_unique<QOpenGLFramebufferObject>(size, fourSamples());
    }
  }

  int triangles() const { return vertexCount / 3; }

  /// A framebuffer of four samples a pixel with depth, as the canvas draws into.
  static QOpenGLFramebufferObjectFormat fourSamples() {
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    format.setSamples(4);
    format.setInternalTextureFormat(GL_RGBA8);
    return format;
  }

  /// Draws the view from `camera` (the program's camera frame) into `target`, bound.
  void drawScene(const canvas::Frame& camera, const canvas::Viewport& viewport) {
    const glm::mat4 clip =
        canvas::clipFromEye(static_cast<float>(size.width()), static_cast<float>(size.height()),
                            viewport.front(), viewport.back()) *
        canvas::eyeFromWorld(camera.worldFromLocal());
    canvas::beginBoxFrame(*gl, size, {0, 1, 1});
    program.bind();
    gl->glUniformMatrix4fv(clipFromWorld, 1, GL_FALSE, glm::value_ptr(clip));
    vertexArray.bind();
    gl->glDrawArrays(GL_TRIANGLES, 0, vertexCount);
  }

  void frame(const canvas::Frame& camera, const canvas::Viewport& viewport) {
    QCoreApplication::processEvents();
    if (!context.makeCurrent(window)) {
      throw std::runtime_error("makeCurrent failed on the floor's window");
    }
    if (multisampled) {
      multisampled->bind();
      drawScene(camera, viewport);
      gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampled->handle());
      gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, context.defaultFramebufferObject());
      gl->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                            GL_COLOR_BUFFER_BIT, GL_NEAREST);
      gl->glBindFramebuffer(GL_FRAMEBUFFER, context.defaultFramebufferObject());
    } else {
      gl->glBindFramebuffer(GL_FRAMEBUFFER, context.defaultFramebufferObject());
      drawScene(camera, viewport);
    }
    context.swapBuffers(window);
  }

  /// The floor's picture of the view from `camera`, drawn off screen as the canvas grabs.
  QImage grab(const canvas::Frame& camera, const canvas::Viewport& viewport) {
    if (!context.makeCurrent(window)) {
      throw std::runtime_error("makeCurrent failed on the floor's window");
    }
    QOpenGLFramebufferObject drawn(size, fourSamples());
    QOpenGLFramebufferObjectFormat resolvedFormat;
    resolvedFormat.setInternalTextureFormat(GL_RGBA8);
    QOpenGLFramebufferObject resolved(size, resolvedFormat);
    drawn.bind();
    drawScene(camera, viewport);
    QOpenGLFramebufferObject::blitFramebuffer(&resolved, &drawn, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    QImage image = resolved.toImage().convertToFormat(QImage::Format_RGB32);
    QOpenGLFramebufferObject::bindDefault();
    return image;
  }
};

/// Pixels of `a` and `b` (the same size) that differ at all, and by more than one step of
/// a channel.
std::pair<int, int> differingPixels(const QImage& a, const QImage& b) {
  int any = 0;
  int more = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
      any += d > 0 ? 1 : 0;
      more += d > 1 ? 1 : 0;
    }
  }
  return {any, more};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Range {
  double median, low, high;
};

Range rangeOf(std::vector<double> v) {
  return {median(v), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

/// One size: the program (four samples) and the two floors alternating in segments (the
/// order turned every segment), then the program with the sample count it chooses, flat
/// out and paced at 60 ticks a second. Prints one line of key=value figures for the parent.
void loopRun(QSize size, int segments, int ticks) {
  auto form = startProgram(
      size, [] {}, false, 4);
  pressHome(*form);
  const QPoint below(0, form->frameGeometry().bottom() + 20);
  Floor floorWindow(size, below, true);
  Floor floorResolved(size, below + QPoint(0, size.height() + 40), false);
  canvas::RMCanvas& canvas = form->canvasControl();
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
      const int which = (i + k) % 3;
      round[which] = measure(ticks, frames[which]);
    }
    for (int k = 0; k < 3; ++k) {
      add(totals[k], round[k]);
    }
    ratios[0].push_back(fpsOf(round[0]) / fpsOf(round[1]));
    ratios[1].push_back(fpsOf(round[0]) / fpsOf(round[2]));
  }
  auto msOf = [](double seconds, const Segment& s) { return 1000 * seconds / s.frames; };

  // The program again, now with the count the canvas chooses.
  const QPoint where = form->pos();
  form.reset();
  auto chosen = startProgram(
      size, [] {}, false);
  chosen->move(where);
  pressHome(*chosen);
  auto chosenFrame = [&] { tickOrThrow(*chosen); };
  measure(kChoosingTicks, chosenFrame);
  const Segment free = measure(kChosenTicks, chosenFrame);
  const int samples = chosen->canvasControl().samples();
  // Paced: each tick starts on the next 1/60 s; the share is processor time over wall time.
  const auto period = std::chrono::duration<double>(1 / kPacedRate);
  auto next = std::chrono::steady_clock::now();
  const Segment paced = measure(kPacedTicks, [&] {
    chosenFrame();
    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
    std::this_thread::sleep_until(next);
  });
  const int pacedSamples = chosen->canvasControl().samples();

  std::string line = "LOOP";
  auto put = [&](const std::string& key, const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    line += " " + key + "=" + text;
  };
  // The program, the floor into a four-sample window and the resolved floor.
  const char* const kinds[] = {"", "floor", "r"};
  for (int k = 0; k < 3; ++k) {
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
  put("paced", "%.3f", paced.processCpuSeconds / paced.wallSeconds);
  put("pacedmain", "%.3f", paced.mainCpuSeconds / paced.wallSeconds);
  put("pacedrate", "%.1f", paced.frames / paced.wallSeconds);
  put("pacedsamples", "%.0f", pacedSamples);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

/// The program's start: a message box like the program's, shown until "Return" after a
/// reading time; the times from launch to the box shown and from Return to the first
/// frame presented; then a flight at `size` and the peak resident memory.
void startUpRun(QSize size, double launchNs) {
  double boxShownNs = 0;
  double returnNs = 0;
  auto form = std::make_unique<frmMain>([&] {
    frmMain::Options options;
    options.showStartMessage = [&] {
      QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tarvolo"),
                      QString::fromUtf8(frmMain::kStartMessage), QMessageBox::Ok);
      box.setTextFormat(Qt::PlainText);
      box.show();
      if (!QTest::qWaitForWindowExposed(&box)) {
        throw std::runtime_error("the message box was not shown");
      }
      boxShownNs = nowNs();
      QTest::qWait(static_cast<int>(kReadingTime.count()));
      QTest::keyClick(&box, Qt::Key_Return);
      if (!QTest::qWaitFor([&] { return !box.isVisible(); })) {
        throw std::runtime_error("Return did not close the message box");
      }
      returnNs = nowNs();
    };
    options.endProgram = [](int status) { std::exit(status); };
    return options;
  }());
  if (!form->startUp()) {
    throw std::runtime_error("the main window closed during start-up");
  }
  // Ticks render once the window system has shown the window.
  while (form->canvasControl().framesRendered() == 0) {
    if (!form->tick() || nowNs() - returnNs > 10e9) {
      throw std::runtime_error("no frame within 10 s of Return");
    }
  }
  const double firstFrameNs = nowNs();
  const QSize client(form->canvasControl().Left() + size.width(), size.height());
  form->resize(form->size() - form->clientArea().size() + client);
  pressHome(*form);
  for (int i = 0; i < kFlightTicks; ++i) {
    form->tick();
  }
  std::printf("START box=%.1f first=%.1f peak=%.1f%s\n", (boxShownNs - launchNs) * 1e-6,
              (firstFrameNs - returnNs) * 1e-6, peakResidentMb(), residentByKind().c_str());
  std::fflush(stdout);
}

/// Runs this program again with `arguments` and `environment` added; returns the
/// key=value pairs of its line that starts with `tag`.
std::map<std::string, double> child(const QStringList& arguments,
                                    const std::vector<std::pair<QString, QString>>& environment,
                                    const char* tag, const QString& processors = {}) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const auto& [key, value] : environment) {
    env.insert(key, value);
  }
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QStringList all = arguments;
  if (all.first() == QStringLiteral("--start-up")) {
    all << QString::number(nowNs(), 'f', 0);
  }
  if (processors.isEmpty()) {
    process.start(QCoreApplication::applicationFilePath(), all);
  } else {
    process.start(QStringLiteral("taskset"), QStringList{QStringLiteral("-c"), processors,
                                                         QCoreApplication::applicationFilePath()} +
                                                 all);
  }
  if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    throw std::runtime_error("a measuring run failed: " + all.join(' ').toStdString());
  }
  std::map<std::string, double> figures;
  for (const QString& line : QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n')) {
    if (!line.startsWith(QLatin1String(tag))) {
      continue;
    }
    for (const QString& pair : line.split(' ').mid(1)) {
      const QStringList kv = pair.split('=');
      if (kv.size() == 2) {
        figures[kv[0].toStdString()] = kv[1].toDouble();
      }
    }
  }
  if (figures.empty()) {
    throw std::runtime_error("a measuring run printed no figures: " + all.join(' ').toStdString());
  }
  return figures;
}

QString sizeText(QSize size) {
  return QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
}

QSize parseSize(const QString& text) {
  const QStringList parts = text.split('x');
  if (parts.size() != 2) {
    throw std::runtime_error("not a size: " + text.toStdString());
  }
  return {parts[0].toInt(), parts[1].toInt()};
}

void report(int segments, int ticks) {
  const QString cacheDir =
      QDir::temp().filePath(QStringLiteral("tarvolo-bench-shader-cache-") +
                            QString::number(QCoreApplication::applicationPid()));
  std::printf(
      "Tick benchmark: real main window (Home pressed, runway ahead), four samples, against "
      "the same-scene floor (BuildScenery's boxes, colours worked out once, one static "
      "vertex buffer, a flat shader, one draw, four samples) into a four-sample window and "
      "into a four-sample framebuffer resolved into the window; %d rounds of %d ticks each "
      "of the three, the order turned every round, vsync off. Then the program with the "
      "sample count it chooses: %d ticks to choose, %d measured, then %d paced at 60 a "
      "second.\n",
      segments, ticks, kChoosingTicks, kChosenTicks, kPacedTicks);
  std::printf(
      "Start-up: %d runs each, message box up %lld ms; cold: MESA_SHADER_CACHE_DISABLE=true, "
      "warm: a filled shader cache.\n\n",
      kStartUpRuns, static_cast<long long>(kReadingTime.count()));

  std::vector<std::map<std::string, double>> loops;
  auto loop = [&](QSize size, const QString& processors) {
    return child({QStringLiteral("--loop"), sizeText(size), QString::number(segments),
                  QString::number(ticks)},
                 {}, "LOOP", processors);
  };
  for (QSize size : kSizes) {
    loops.push_back(loop(size, {}));
  }
  // Pinned: the program, and the X server where its process id is known, on four processors.
  const QString xServer = qEnvironmentVariable("TARVOLO_BENCH_XSERVER_PID");
  auto pinXServer = [&](const QString& processors) {
    if (xServer.isEmpty()) {
      return;
    }
    QProcess taskset;  // its report of the old and new processors is not for the tables
    taskset.start(QStringLiteral("taskset"), {QStringLiteral("-a"), QStringLiteral("-p"),
                                              QStringLiteral("-c"), processors, xServer});
    if (!taskset.waitForFinished() || taskset.exitStatus() != QProcess::NormalExit ||
        taskset.exitCode() != 0) {
      throw std::runtime_error("taskset could not pin the X server " + xServer.toStdString());
    }
  };
  pinXServer(QString::fromLatin1(kPinnedProcessors));
  loops.push_back(loop(kPinnedSize, QString::fromLatin1(kPinnedProcessors)));
  pinXServer(QStringLiteral("0-") + QString::number(std::thread::hardware_concurrency() - 1));
  auto startUps = [&](QSize size, const std::vector<std::pair<QString, QString>>& env, int runs) {
    std::vector<std::map<std::string, double>> all;
    for (int i = 0; i < runs; ++i) {
      all.push_back(child({QStringLiteral("--start-up"), sizeText(size)}, env, "START"));
    }
    return all;
  };
  const std::vector<std::pair<QString, QString>> cold{{"MESA_SHADER_CACHE_DISABLE", "true"}};
  const std::vector<std::pair<QString, QString>> warm{{"MESA_SHADER_CACHE_DISABLE", "false"},
                                                      {"MESA_SHADER_CACHE_DIR", cacheDir}};
  const auto coldRuns = startUps(kSizes[0], cold, kStartUpRuns);
  startUps(kSizes[0], warm, 1);  // fills the cache
  const auto warmRuns = startUps(kSizes[0], warm, kStartUpRuns);
  const auto largeRun = startUps(kSizes[1], warm, 1);
  QDir(cacheDir).removeRecursively();

  auto pick = [](const std::vector<std::map<std::string, double>>& runs, const char* key) {
    std::vector<double> v;
    for (const auto& r : runs) {
      v.push_back(r.at(key));
    }
    return rangeOf(v);
  };
  const Range box = pick(coldRuns, "box");
  const Range firstCold = pick(coldRuns, "first");
  const Range firstWarm = pick(warmRuns, "first");
  const double peaks[] = {pick(warmRuns, "peak").high, largeRun[0].at("peak")};

  std::printf(
      "| figure | 651 x 291 | 1280 x 720 | 1920 x 1080 | 1920 x 1080 on processors %s%s "
      "|\n|---|---|---|---|---|\n",
      kPinnedProcessors, xServer.isEmpty() ? "" : " (and the X server)");
  // A row of the table: `cell` prints each size's cell.
  auto tableRow = [&](const char* name,
                      const std::function<void(const std::map<std::string, double>&)>& cell) {
    std::printf("| %s |", name);
    for (const auto& l : loops) {
      cell(l);
    }
    std::printf("\n");
  };
  auto row = [&](const char* name, const char* format, const char* key, double scale = 1) {
    tableRow(name, [&](const std::map<std::string, double>& l) {
      std::printf(" ");
      std::printf(format, l.at(key) * scale);
      std::printf(" |");
    });
  };
  row("program at 4 samples, frames/s", "%.0f", "fps");
  row("floor, 4-sample window, frames/s", "%.0f", "floorfps");
  row("floor, 4-sample framebuffer resolved into the window, frames/s", "%.0f", "rfps");
  row("program at 4 samples, processor ms a frame, all threads", "%.2f", "cpu");
  row("program at 4 samples, processor ms a frame, main thread", "%.2f", "main");
  row("floor, 4-sample window, processor ms a frame, all threads", "%.2f", "floorcpu");
  row("floor, 4-sample window, processor ms a frame, main thread", "%.2f", "floormain");
  row("floor, resolved, processor ms a frame, all threads", "%.2f", "rcpu");
  row("floor, resolved, processor ms a frame, main thread", "%.2f", "rmain");
  auto ratioRow = [&](const char* name, const char* key) {
    tableRow(name, [&](const std::map<std::string, double>& l) {
      const std::string k = key;
      std::printf(" %.3f (%.3f - %.3f) |", l.at(k), l.at(k + "min"), l.at(k + "max"));
    });
  };
  ratioRow("ratio program / floor (4-sample window), median (min - max) of rounds", "ratio");
  ratioRow("ratio program / floor (resolved), median (min - max) of rounds", "rratio");
  row("pixels in which the program's picture and the floor's differ", "%.0f", "differing");
  row("the same, by more than 1 of 255", "%.0f", "differingmore");
  row("floor's triangles", "%.0f", "triangles");
  row("samples the canvas chose", "%.0f", "samples");
  row("program with the chosen samples, frames/s", "%.0f", "chosenfps");
  row("program with the chosen samples, processor ms a frame, all threads", "%.2f", "chosencpu");
  row("program with the chosen samples, processor ms a frame, main thread", "%.2f", "chosenmain");
  row("paced at 60 ticks/s: ticks a second reached", "%.1f", "pacedrate");
  row("paced at 60 ticks/s: samples", "%.0f", "pacedsamples");
  row("share of one core at 60 ticks/s, all threads", "%.0f %%", "paced", 100);
  row("share of one core at 60 ticks/s, main thread", "%.0f %%", "pacedmain", 100);
  std::printf("\n| memory | 651 x 291 | 1280 x 720 |\n|---|---|---|\n");
  std::printf("| peak resident memory after %d ticks | %.1f MB | %.1f MB |\n", kFlightTicks,
              peaks[0], peaks[1]);
  std::printf("| resident after %d ticks: Mesa and LLVM libraries | %.1f MB | %.1f MB |\n",
              kFlightTicks, warmRuns.back().at("mesa"), largeRun[0].at("mesa"));
  const std::pair<const char*, const char*> kinds[] = {{"Qt libraries", "qt"},
                                                       {"other libraries", "libraries"},
                                                       {"font files", "fonts"},
                                                       {"shared memory", "shared"},
                                                       {"anonymous and heap", "anonymous"},
                                                       {"the program file", "program"}};
  for (const auto& [name, key] : kinds) {
    auto value = [&](const std::map<std::string, double>& run) {
      return run.count(key) != 0 ? run.at(key) : 0.0;
    };
    std::printf("| resident after %d ticks: %s | %.1f MB | %.1f MB |\n", kFlightTicks, name,
                value(warmRuns.back()), value(largeRun[0]));
  }
  std::printf("\n| start-up (651 x 291), median (min - max) of %d runs | ms |\n|---|---|\n",
              kStartUpRuns);
  auto startUpRow = [](const char* name, const Range& range) {
    std::printf("| %s | %.0f (%.0f - %.0f) |\n", name, range.median, range.low, range.high);
  };
  startUpRow("launch to message box", box);
  startUpRow("Return to first frame, cold shader cache", firstCold);
  startUpRow("Return to first frame, warm shader cache", firstWarm);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (!args.isEmpty() && args[0] == QStringLiteral("--loop") && args.size() == 4) {
      loopRun(parseSize(args[1]), args[2].toInt(), args[3].toInt());
      return 0;
    }
    if (!args.isEmpty() && args[0] == QStringLiteral("--start-up") && args.size() == 3) {
      startUpRun(parseSize(args[1]), args[2].toDouble());
      return 0;
    }
    const int segments = args.size() > 0 ? args[0].toInt() : 8;
    const int ticks = args.size() > 1 ? args[1].toInt() : 100;
    if (segments <= 0 || ticks <= 0 || args.size() > 2) {
      std::fprintf(stderr, "usage: %s [segments [ticks a segment]]\n", argv[0]);
      return 2;
    }
    report(segments, ticks);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tick_bench: %s\n", e.what());
    return 1;
  }
}
