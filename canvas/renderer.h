// SPDX-License-Identifier: MIT
#pragma once
// Renderer: draws a scene's camera view with OpenGL 3.3 core. It owns the OpenGL context;
// every OpenGL call of the canvas is made here.

#include "scene/scene.h"

#include <QImage>
#include <QSize>
#include <QSurfaceFormat>

#include <memory>

class QOpenGLFunctions_3_3_Core;
class QThread;
class QWindow;

namespace canvas {

/// What one picture shows: the scene (its frames, meshes, lights and background) seen
/// from `camera` through `viewport`.
struct SceneView {
  const scene::Root& root;
  const scene::Frame& camera;
  const scene::Viewport& viewport;
};

/// Sets the viewport to `devicePixels`, clears to `sky` and sets the depth test and the
/// face culling every box is drawn with (its triangles clockwise seen from outside), in
/// the current context of `gl`.
void beginBoxFrame(QOpenGLFunctions_3_3_Core& gl, QSize devicePixels, glm::vec3 sky);

class Renderer {
 public:
  /// The surface format the canvas asks for: OpenGL 3.3 core, 24-bit depth, `samples`
  /// samples a pixel (the view's window has one: render keeps its samples elsewhere), swap
  /// interval 1 with `vsync`, else 0.
  static QSurfaceFormat requestedFormat(bool vsync, int samples = 1);

  /// Makes an OpenGL context of `format` and compiles the two shader programs (with and
  /// without point lights).
  /// Throws Error when there is no OpenGL 3.3 core context or the driver fails.
  explicit Renderer(const QSurfaceFormat& format);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Draws `view` for `window` (created, exposed, of the renderer's format) at
  /// `devicePixels` and waits until the driver has drawn it: with more than one sample
  /// `samples` a pixel into a multisample framebuffer of the renderer's, resolved into the
  /// window's back buffer; with one into the back buffer, then the boxes' edges smoothed
  /// there by the share of each edge pixel they cover (canvas/shaders/edge.*.glsl).
  /// The window keeps one format whatever the count. The scene is kept between frames
  /// (kept_scene.h), its boxes' lit colours on the driver's side: only boxes that moved or
  /// changed are loaded again. Throws Error on any OpenGL failure.
  void render(QWindow& window, const SceneView& view, QSize devicePixels, int samples);
  /// Presents what render drew into `window`. Throws Error on any OpenGL failure.
  void present(QWindow& window);
  /// The samples a pixel of the framebuffer the last frame was drawn into, as the driver
  /// reports them (GL_SAMPLES; 1 for none); 0 before the first frame.
  int drawnSamples() const;

  /// Draws `view` off screen at `devicePixels` exactly as render does with `samples`, and
  /// returns the picture (top row first); with one sample and not `smoothed`, the picture
  /// without the edges smoothed (for comparisons). Throws Error on any OpenGL failure.
  QImage grab(const SceneView& view, QSize devicePixels, int samples, bool smoothed = true);

  /// Draws a small frame off screen with each shader program, both ways render draws (four
  /// samples, one filtered), and waits for it, so that the driver has compiled what the
  /// first frame needs. Throws Error on any failure.
  void warmUp();
  /// Releases the context from the calling thread, the one that made the renderer, and
  /// hands the renderer to `thread`, which is the only one to use it from then on.
  void moveToThread(QThread* thread);

  /// The largest picture the driver can render, device pixels: GL_MAX_RENDERBUFFER_SIZE
  /// within GL_MAX_VIEWPORT_DIMS, as read when the context was made.
  QSize maximumRenderSize() const;
  /// The format of the context actually made (version, depth bits, samples).
  QSurfaceFormat format() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace canvas
