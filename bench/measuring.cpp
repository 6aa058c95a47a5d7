// SPDX-License-Identifier: MIT
#include "bench/measuring.h"

#include "canvas/rm_canvas.h"

#include <QStringList>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include <sys/resource.h>

namespace bench {

namespace {

// Times runs of frames and starts, sizes and drives the main window for the benchmarks. A run goes
// from startProgram through pressHome to tickOrThrow called inside measure. A window that closes
// or misses its size throws, so no figures come from such a run. The median needs at least one
// value; for 1, 2, 4 and 8 it is 3.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

// The steady clock has no fixed starting point, so only differences between two readings mean
// anything.
double nowNs() {
  return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count());
}

// Adds user and system time; who selects the whole process or the calling thread.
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

// The third figure belongs to the calling thread, so it is the main thread's only when called from
// there.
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

std::unique_ptr<frmMain> startProgram(QSize size, std::function<void()> startMessage, bool vsync,
                                      std::optional<int> samples) {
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
  resizeCanvas(*form, size);
  // From twice the design size the strip beside the view grows, and the view with it: the
  // window is sized again once the strip has its width.
  static_cast<void>(QTest::qWaitFor([&] { return form->canvasControl().size() == size; }, 1000));
  resizeCanvas(*form, size);
  if (!QTest::qWaitForWindowExposed(form.get()) ||
      !QTest::qWaitFor([&] { return form->canvasControl().size() == size; })) {
    throw std::runtime_error("the main window did not show its canvas at the asked size");
  }
  return form;
}

void resizeCanvas(frmMain& form, QSize size) {
  // The canvas starts at Left() within the client area: at 100, a canvas of 800x400 needs a client
  // area of 900x400.
  const QSize client(form.canvasControl().Left() + size.width(), size.height());
  // Keeps what the window has beyond its client area: a 755x310 window with a 755x290 client area
  // becomes 900x420.
  form.resize(form.size() - form.clientArea().size() + client);
}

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

// v must not be empty, since both the median and the extremes read an element.
Range rangeOf(std::vector<double> v) {
  return {median(v), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

QString sizeText(QSize size) {
  return QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
}

// Expects a lower-case x, as sizeText writes it: "755x310" splits into two parts, while "755"
// throws.
QSize parseSize(const QString& text) {
  const QStringList parts = text.split('x');
  if (parts.size() != 2) {
    throw std::runtime_error("not a size: " + text.toStdString());
  }
  return {parts[0].toInt(), parts[1].toInt()};
}

}  // namespace bench
