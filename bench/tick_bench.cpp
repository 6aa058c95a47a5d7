// Tick benchmark: the real main window's tick (the airfield built by the program itself,
// thrust given with Home so the aircraft rolls down the runway) against a bare loop that
// only clears and presents a window of the same kind (a native OpenGL window in a widget
// container), size and surface format, in the same process, alternating in segments. It
// also measures the start-up (launch to the message box, Return to the first frame, with
// a cold and a warm shader cache) and the peak resident memory, each in a fresh process.
//
//   tick_bench [segments [ticks a segment]]     (default 8 x 100; run under X, see
//                                                scripts/bench.sh)
// The program re-runs itself for each measurement: tick_bench --loop WxH SEGMENTS TICKS
// and tick_bench --start-up WxH LAUNCH_NS.
#include "app/frm_main.h"
#include "canvas/renderer.h"
#include "canvas/rm_canvas.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QWindow>

#include <algorithm>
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

constexpr QSize kSizes[] = {{651, 291}, {1280, 720}};
constexpr int kWarmUpTicks = 50;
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
std::unique_ptr<frmMain> startProgram(QSize size, std::function<void()> startMessage, bool vsync) {
  frmMain::Options options;
  options.canvas.vsync = vsync;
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

void pressHome(frmMain& form) {
  for (int i = 0; i < kHomePresses; ++i) {
    QTest::keyClick(&form.canvasControl(), Qt::Key_Home);
  }
}

/// A bare window of the canvas's kind: a native OpenGL window in a widget container,
/// cleared and presented each frame.
struct BareLoop {
  QWidget host;
  QWindow* window = new QWindow;
  QOpenGLContext context;

  BareLoop(QSize size, QPoint place) {
    host.move(place);
    host.resize(size);
    window->setSurfaceType(QSurface::OpenGLSurface);
    window->setFormat(canvas::Renderer::requestedFormat(false));
    QWidget* container = QWidget::createWindowContainer(window, &host);
    container->setGeometry(QRect(QPoint(0, 0), size));
    host.show();
    if (!QTest::qWaitForWindowExposed(&host) ||
        !QTest::qWaitFor([&] { return window->isExposed(); })) {
      throw std::runtime_error("the bare window was not exposed");
    }
    context.setFormat(window->requestedFormat());
    if (!context.create() || !context.makeCurrent(window)) {
      throw std::runtime_error("no OpenGL context for the bare window");
    }
  }

  void frame() {
    QCoreApplication::processEvents();
    if (!context.makeCurrent(window)) {
      throw std::runtime_error("makeCurrent failed on the bare window");
    }
    QOpenGLFunctions* gl = context.functions();
    gl->glClearColor(0, 1, 1, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    context.swapBuffers(window);
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/// One size: the program and the bare loop alternating in segments (the order swapped
/// every other segment), then the program paced at 60 ticks a second. Prints one line of
/// key=value figures for the parent to read.
void loopRun(QSize size, int segments, int ticks) {
  auto form = startProgram(
      size, [] {}, false);
  pressHome(*form);
  BareLoop bare(size, QPoint(0, form->frameGeometry().bottom() + 20));
  auto programFrame = [&] {
    if (!form->tick()) {
      throw std::runtime_error("the main window closed");
    }
  };
  auto bareFrame = [&] { bare.frame(); };
  measure(kWarmUpTicks, programFrame);
  measure(kWarmUpTicks, bareFrame);

  Segment program;
  Segment plain;
  std::vector<double> ratios;
  auto add = [](Segment& total, const Segment& s) {
    total.wallSeconds += s.wallSeconds;
    total.processCpuSeconds += s.processCpuSeconds;
    total.mainCpuSeconds += s.mainCpuSeconds;
    total.frames += s.frames;
  };
  for (int i = 0; i < segments; ++i) {
    Segment p;
    Segment b;
    if (i % 2 == 0) {
      p = measure(ticks, programFrame);
      b = measure(ticks, bareFrame);
    } else {
      b = measure(ticks, bareFrame);
      p = measure(ticks, programFrame);
    }
    ratios.push_back((p.frames / p.wallSeconds) / (b.frames / b.wallSeconds));
    add(program, p);
    add(plain, b);
  }

  // Paced: each tick starts on the next 1/60 s; the share is processor time over wall time.
  const auto period = std::chrono::duration<double>(1 / kPacedRate);
  auto next = std::chrono::steady_clock::now();
  const Segment paced = measure(kPacedTicks, [&] {
    programFrame();
    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
    std::this_thread::sleep_until(next);
  });

  const QImage grabbed = form->canvasControl().grabFrame();
  std::printf(
      "LOOP fps=%.1f cpu=%.3f main=%.3f barefps=%.1f barecpu=%.3f baremain=%.3f "
      "ratio=%.3f ratiomin=%.3f ratiomax=%.3f paced=%.3f pacedmain=%.3f z=%.1f grab=%dx%d\n",
      program.frames / program.wallSeconds, 1000 * program.processCpuSeconds / program.frames,
      1000 * program.mainCpuSeconds / program.frames, plain.frames / plain.wallSeconds,
      1000 * plain.processCpuSeconds / plain.frames, 1000 * plain.mainCpuSeconds / plain.frames,
      median(ratios), *std::min_element(ratios.begin(), ratios.end()),
      *std::max_element(ratios.begin(), ratios.end()), paced.processCpuSeconds / paced.wallSeconds,
      paced.mainCpuSeconds / paced.wallSeconds, static_cast<double>(form->state().position.z),
      grabbed.width(), grabbed.height());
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
                                    const char* tag) {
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
  process.start(QCoreApplication::applicationFilePath(), all);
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

struct Range {
  double median, low, high;
};

Range rangeOf(std::vector<double> v) {
  return {median(v), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

void report(int segments, int ticks) {
  const QString cacheDir =
      QDir::temp().filePath(QStringLiteral("tarvolo-bench-shader-cache-") +
                            QString::number(QCoreApplication::applicationPid()));
  std::printf(
      "Tick benchmark: real main window (Home pressed, runway ahead) against a bare "
      "clear-and-present window, %d alternating segments of %d ticks each, vsync off.\n",
      segments, ticks);
  std::printf(
      "Start-up: %d runs each, message box up %lld ms; cold: MESA_SHADER_CACHE_DISABLE=true, "
      "warm: a filled shader cache.\n\n",
      kStartUpRuns, static_cast<long long>(kReadingTime.count()));

  std::vector<std::map<std::string, double>> loops;
  for (QSize size : kSizes) {
    loops.push_back(child({QStringLiteral("--loop"), sizeText(size), QString::number(segments),
                           QString::number(ticks)},
                          {}, "LOOP"));
  }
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

  std::printf("| figure | 651 x 291 | 1280 x 720 |\n|---|---|---|\n");
  auto row = [&](const char* name, const char* format, const char* key, double scale = 1) {
    std::printf("| %s |", name);
    for (const auto& l : loops) {
      std::printf(" ");
      std::printf(format, l.at(key) * scale);
      std::printf(" |");
    }
    std::printf("\n");
  };
  row("program, frames/s", "%.0f", "fps");
  row("bare loop, frames/s", "%.0f", "barefps");
  row("program, processor ms a frame, all threads", "%.2f", "cpu");
  row("program, processor ms a frame, main thread", "%.2f", "main");
  row("bare loop, processor ms a frame, all threads", "%.2f", "barecpu");
  row("bare loop, processor ms a frame, main thread", "%.2f", "baremain");
  std::printf("| ratio program / bare, median (min - max) |");
  for (const auto& l : loops) {
    std::printf(" %.3f (%.3f - %.3f) |", l.at("ratio"), l.at("ratiomin"), l.at("ratiomax"));
  }
  std::printf("\n");
  row("share of one core at 60 ticks/s, all threads", "%.0f %%", "paced", 100);
  row("share of one core at 60 ticks/s, main thread", "%.0f %%", "pacedmain", 100);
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
  std::printf("| launch to message box | %.0f (%.0f - %.0f) |\n", box.median, box.low, box.high);
  std::printf("| Return to first frame, cold shader cache | %.0f (%.0f - %.0f) |\n",
              firstCold.median, firstCold.low, firstCold.high);
  std::printf("| Return to first frame, warm shader cache | %.0f (%.0f - %.0f) |\n",
              firstWarm.median, firstWarm.low, firstWarm.high);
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
