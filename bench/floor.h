// SPDX-License-Identifier: MIT
#pragma once
// The same-scene floor: the cheapest renderer of the program's pixels the benchmark knows.
// It builds the airfield with the program's own BuildScenery, works out each face's colour
// (ambient and sun) once, and draws every triangle from one static vertex buffer with a
// flat shader in one draw, four samples a pixel.

#include "canvas/frame_pacing.h"
#include "scene/scene.h"

#include <QImage>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QPoint>
#include <QSize>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <utility>

namespace bench {

/// How a floor draws: into a window of four samples, the driver resolving them as it
/// presents (the canvas's earlier way, kept for the comparison); into a four-sample
/// framebuffer resolved into the window, as the canvas draws four samples; or one sample
/// straight into the window, the cost that smoothing the edges is judged against.
enum class FloorKind { FourSampleWindow, Resolved, OneSample };

/// The same-scene floor in a window of the canvas's kind: a native OpenGL window in a
/// widget container, drawn as `kind` says.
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

  Floor(QSize pixels, QPoint place, FloorKind kind);

  int triangles() const { return vertexCount / 3; }

  /// A framebuffer of four samples a pixel with depth, as the canvas's frame grab draws into.
  static QOpenGLFramebufferObjectFormat fourSamples();

  /// Draws the view from `camera` (the program's camera frame) into `target`, bound.
  void drawScene(const scene::Frame& camera, const scene::Viewport& viewport);

  /// One frame of the view from `camera` in the floor's window, presented; with `pacer`,
  /// not before the time it answers, as the canvas paces its presents.
  void frame(const scene::Frame& camera, const scene::Viewport& viewport,
             canvas::FramePacer* pacer = nullptr);

  /// The floor's picture of the view from `camera`, drawn off screen as the canvas grabs.
  QImage grab(const scene::Frame& camera, const scene::Viewport& viewport);
};

/// Pixels of `a` and `b` (the same size) that differ at all, and by more than one step of
/// a channel.
std::pair<int, int> differingPixels(const QImage& a, const QImage& b);

}  // namespace bench
