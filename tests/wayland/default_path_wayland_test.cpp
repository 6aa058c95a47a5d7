// SPDX-License-Identifier: MIT
// The main window on its default path on a real Wayland compositor (headless Weston), in
// this process: only the start-up message and the end of the program are replaced.
#include "tests/support/window_options.h"
#include "ui/frm_main.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <chrono>
#include <cstdint>

namespace tarvolo {
namespace {

// The default path on a compositor that paces the presents (Weston sends a frame callback a
// refresh): every frame takes the refresh interval, but a frame's own work is a few
// milliseconds, so four samples stay, and the view keeps its one native window, exposed and
// drawn, through 30 s of flight and resizes.
TEST(WaylandDefaultPath, FourSamplesAndOneNativeWindowThroughAFlightAndResizes) {
  frmMain form(defaultPathOptions());
  ASSERT_TRUE(form.startUp());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  canvas::RMCanvas& canvas = form.canvasControl();
  QWindow* view = nullptr;
  for (QWindow* w : QGuiApplication::allWindows()) {
    if (w->surfaceType() == QSurface::OpenGLSurface && w->parent() != nullptr) {
      view = w;
    }
  }
  ASSERT_NE(view, nullptr);
  form.tick();
  const WId native = view->winId();
  const QPlatformWindow* handle = view->handle();
  form.state().thrust = 0.9;  // over the runway and beyond, level
  std::uint64_t lastFrames = canvas.framesRendered();
  auto flyFor = [&](std::chrono::seconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
      ASSERT_TRUE(form.tick());
      ASSERT_EQ(view->handle(), handle);
      ASSERT_EQ(view->winId(), native);
      ASSERT_EQ(canvas.samples(), 4) << "after " << canvas.framesRendered() << " frames";
    }
    EXPECT_GT(canvas.framesRendered(), lastFrames);
    lastFrames = canvas.framesRendered();
  };
  flyFor(std::chrono::seconds(30));
  for (const QSize size : {QSize(900, 500), QSize(700, 330), QSize(1000, 600), QSize(755, 310)}) {
    form.resize(size);
    flyFor(std::chrono::seconds(2));
  }
  EXPECT_TRUE(view->isExposed());
  // Frames came at the compositor's pace, no faster than its 60 Hz output refreshes.
  EXPECT_LE(canvas.FPS(), 62);
  EXPECT_GT(canvas.FPS(), 0);
}

}  // namespace
}  // namespace tarvolo
