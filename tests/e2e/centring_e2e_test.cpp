// SPDX-License-Identifier: MIT
// Where the main window opens under a window manager: its frame, title bar included,
// centred on the screen.
#include "tests/e2e/running_program.h"
#include "tests/e2e/window_manager.h"
#include "tests/support/private_display.h"
#include "tests/support/shell_commands.h"
#include "tests/support/test_environment.h"
#include "tests/support/x_windows.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QRect>
#include <QRectF>
#include <QScreen>
#include <QThread>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace tarvolo {

namespace {

// How far the frame's centre may lie from the screen's: odd frame sizes leave half a pixel.
constexpr double kCentreTolerancePixels = 2;

/// The window's frame as the window manager reports it: the client's place on the screen
/// (xwininfo) grown by the frame extents (_NET_FRAME_EXTENTS: left, right, top, bottom).
/// Nothing while the manager has not framed the window yet.
std::optional<QRectF> frameOf(const std::string& window) {
  std::istringstream info(output("xwininfo -id " + window));
  double x = 0, y = 0, width = 0, height = 0;
  for (std::string line; std::getline(info, line);) {
    std::sscanf(line.c_str(), " Absolute upper-left X: %lf", &x);
    std::sscanf(line.c_str(), " Absolute upper-left Y: %lf", &y);
    std::sscanf(line.c_str(), " Width: %lf", &width);
    std::sscanf(line.c_str(), " Height: %lf", &height);
  }
  double left = 0, right = 0, top = 0, bottom = 0;
  const std::string extents = output("xprop -id " + window + " _NET_FRAME_EXTENTS");
  if (std::sscanf(extents.c_str(), "_NET_FRAME_EXTENTS(CARDINAL) = %lf, %lf, %lf, %lf", &left,
                  &right, &top, &bottom) != 4 ||
      width <= 0) {
    return std::nullopt;
  }
  return QRectF(x - left, y - top, width + left + right, height + top + bottom);
}

TEST(CentringEndToEnd, TheMainWindowsFrameOpensCentredUnderAWindowManager) {
  WindowManager manager;
  ASSERT_TRUE(manager.running()) << "openbox did not start";
  RunningProgram program;
  ASSERT_FALSE(program.window().empty()) << "the main window never showed";
  const QPointF screenCentre = QRectF(QGuiApplication::primaryScreen()->geometry()).center();

  // The program places the frame once the manager has framed the window: wait for it.
  std::optional<QRectF> frame;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto offset = [&] {
    return std::hypot(frame->center().x() - screenCentre.x(),
                      frame->center().y() - screenCentre.y());
  };
  while (std::chrono::steady_clock::now() < deadline) {
    frame = frameOf(program.window());
    if (frame && offset() <= kCentreTolerancePixels) {
      break;
    }
    QThread::msleep(20);
  }
  ASSERT_TRUE(frame) << "openbox never framed the main window";
  EXPECT_GT(frame->height(), windowGeometry(program.window()).height())
      << "the window has no title bar, so the test shows nothing";
  EXPECT_NEAR(frame->center().x(), screenCentre.x(), kCentreTolerancePixels);
  EXPECT_NEAR(frame->center().y(), screenCentre.y(), kCentreTolerancePixels);
}

// A screen smaller than the window's design, in pixels or at a high scale: the window opens
// shrunk, its frame, title bar included, within the screen.
TEST(CentringEndToEnd, TheMainWindowsFrameOpensWithinAScreenTooSmallForTheDesign) {
  struct Row {
    const char* name;
    const char* screen;  // an X server of its own with this screen, or the test's own
    const char* scaleFactor;
    QRect screenArea;  // device pixels
  };
  for (const Row& row : {Row{"QT_SCALE_FACTOR 3", nullptr, "3", QRect(0, 0, 1280, 1024)},
                         Row{"a 200 x 100 screen", "200x100x24", nullptr, QRect(0, 0, 200, 100)}}) {
    SCOPED_TRACE(row.name);
    const std::string testDisplay = std::getenv("DISPLAY");
    std::unique_ptr<PrivateDisplay> server;
    if (row.screen != nullptr) {
      server = std::make_unique<PrivateDisplay>(row.screen);
      setenv("DISPLAY", server->name().c_str(), 1);  // for openbox, the program and the tools
    }
    {
      WindowManager manager;
      ASSERT_TRUE(manager.running()) << "openbox did not start";
      QProcessEnvironment environment = programEnvironment();
      if (row.scaleFactor != nullptr) {
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(row.scaleFactor));
      }
      RunningProgram program(environment);
      ASSERT_FALSE(program.window().empty()) << "the main window never showed";
      std::optional<QRectF> frame;
      const auto within = [&] { return frame && QRectF(row.screenArea).contains(*frame); };
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (std::chrono::steady_clock::now() < deadline) {
        frame = frameOf(program.window());
        if (within()) {
          break;
        }
        QThread::msleep(20);
      }
      ASSERT_TRUE(frame) << "openbox never framed the main window";
      EXPECT_TRUE(within()) << "the frame is " << frame->width() << " x " << frame->height()
                            << " at " << frame->x() << ", " << frame->y();
    }
    setenv("DISPLAY", testDisplay.c_str(), 1);
  }
}

}  // namespace

}  // namespace tarvolo
