// SPDX-License-Identifier: MIT
// The canvas renders no larger picture than the OpenGL driver allows, however large the
// control is made.
#include "canvas/renderer.h"
#include "canvas/rm_canvas.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTest>

#include <algorithm>

namespace canvas {

namespace {

// The driver's limits read by the test itself, on a context of its own.
QSize driverLimit() {
  QOpenGLContext context;
  context.setFormat(Renderer::requestedFormat(false));
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  if (!context.create() || !context.makeCurrent(&surface)) {
    return {};
  }
  GLint renderbuffer = 0;
  GLint viewport[2] = {0, 0};
  context.functions()->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  context.functions()->glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  context.doneCurrent();
  return {std::min(renderbuffer, viewport[0]), std::min(renderbuffer, viewport[1])};
}

TEST(RenderLimits, TheCanvasKnowsTheDriversLargestPicture) {
  RMCanvas canvas;
  canvas.StartCanvas();
  const QSize limit = driverLimit();
  ASSERT_FALSE(limit.isEmpty());
  EXPECT_EQ(canvas.maximumRenderSize(), limit);
}

TEST(RenderLimits, TheViewFillsTheCanvasUpToTheDriversLimit) {
  // A small window, so that only the canvas inside it is huge.
  QWidget window;
  window.resize(200, 150);
  auto* canvas = new RMCanvas(&window);
  canvas->StartCanvas();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const qreal ratio = canvas->devicePixelRatioF();
  const QSize limit = canvas->maximumRenderSize();
  const QSize limitPixels(static_cast<int>(limit.width() / ratio),
                          static_cast<int>(limit.height() / ratio));

  canvas->resize(limitPixels + QSize(5000, 3000));
  EXPECT_EQ(canvas->viewSize(), limitPixels);
  canvas->resize(limitPixels.width() + 1, 120);
  EXPECT_EQ(canvas->viewSize(), QSize(limitPixels.width(), 120));
  canvas->resize(160, 120);
  EXPECT_EQ(canvas->viewSize(), QSize(160, 120));
}

}  // namespace

}  // namespace canvas
