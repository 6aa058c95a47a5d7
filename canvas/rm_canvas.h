#pragma once
// RMCanvas: the 3D canvas control. It owns a retained-mode scene (root, scene frame,
// camera frame, viewport), renders the camera's view with OpenGL into its rectangle and
// raises KeyDown/KeyUp with the window system's virtual-key codes.

#include "canvas/scene.h"

#include <QWidget>

#include <cstdint>
#include <memory>

namespace canvas {

class CanvasWindow;

/// Construction options of the canvas.
struct CanvasOptions {
  /// Present with vsync (swap interval 1). Benchmarks turn it off.
  bool vsync = true;
};

class RMCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit RMCanvas(QWidget* parent = nullptr, CanvasOptions options = {});
  ~RMCanvas() override;

  /// Makes the scene and the OpenGL surface. Call once, before the window is shown;
  /// every other member needs it first.
  void StartCanvas();
  /// The retained-mode root: makes frames and lights.
  Root& Factory();
  /// The camera's view on the canvas.
  canvas::Viewport& Viewport();
  /// The root of the scene.
  Frame& SceneFrame();
  /// The viewpoint: a child of the scene frame, starting at the origin, looking along +z
  /// with +y up.
  Frame& CameraFrame();
  /// A new box mesh, centred on the origin of the frame it is added to; faces white.
  Mesh& CreateBox(float width, float height, float depth);
  /// Advances the scene one step (each frame's set rotation once) and renders the
  /// camera's view. While the canvas cannot be shown it waits about one refresh instead.
  void Update();
  /// Frames rendered per second, measured over about the last second.
  double FPS() const;

  /// The control's left edge in the parent window, pixels.
  int Left() const;
  /// Sets the control's width, pixels (negative counts as 0).
  void SetWidth(float pixels);
  /// Sets the control's height, pixels (negative counts as 0).
  void SetHeight(float pixels);

  /// Frames actually rendered so far (not counting waits while hidden).
  std::uint64_t framesRendered() const;

 signals:
  /// A key went down (and again at each auto-repeat) while the canvas had the focus.
  void KeyDown(std::int16_t keyCode, std::int16_t shift);
  /// A key was released while the canvas had the focus; once per physical release.
  void KeyUp(std::int16_t keyCode, std::int16_t shift);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// The window system's virtual-key code for a Qt key (35 End, 36 Home, 37 Left, 38 Up,
/// 39 Right, 40 Down, 32 space, letters and digits their ASCII capitals ...); 0 if none.
std::int16_t virtualKeyCode(int qtKey);

/// The shift state of the virtual-key events: 1 Shift, 2 Ctrl, 4 Alt, added together.
std::int16_t shiftState(Qt::KeyboardModifiers modifiers);

}  // namespace canvas
