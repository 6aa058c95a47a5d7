// SPDX-License-Identifier: MIT
#pragma once
// RMCanvas: the 3D canvas control. It owns a retained-mode scene (root, scene frame,
// camera frame, viewport), renders the camera's view with OpenGL into its rectangle and
// raises KeyDown/KeyUp with its own virtual-key codes (input/key_codes.h).
//
// The view is a native OpenGL window inside the widget, of one sample a pixel whatever the
// count the view is drawn with; the widget holds the keyboard focus and the window hands it
// every key that reaches it.

#include "scene/scene.h"

#include <QImage>
#include <QSurfaceFormat>
#include <QWidget>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace canvas {

/// How long Update waits instead of rendering while the canvas cannot be seen and is not
/// paced (vsync off): about a tick. Paced, it waits for the next tick instead.
constexpr std::chrono::milliseconds kHiddenWait{16};

/// The environment variable that fixes the sample count a pixel (4 or 1), instead of the
/// canvas choosing it.
constexpr const char* kSamplesVariable = "TARVOLO_SAMPLES";
/// The environment variable with which Mesa's software rasteriser takes its number of
/// threads; the canvas sets it, unless it is set, before the first context is made.
constexpr const char* kRasterThreadsVariable = "LP_NUM_THREADS";
/// The sample counts a pixel the canvas draws with, the most first.
constexpr std::array<int, 2> kSampleCounts{4, 1};

/// Construction options of the canvas.
struct CanvasOptions {
  /// Paced: one present a tick (1/60 s) whatever the display's refresh rate, with swap
  /// interval 1, so that under vsync a present waits for the refresh after its tick (see
  /// FramePacer). Off: swap interval 0 and no pacing, every frame as fast as it can be
  /// drawn; the benchmark's throughput runs and tests that need many ticks fast use that.
  bool vsync = true;
  /// Draw with this many samples a pixel always (one of kSampleCounts), before
  /// TARVOLO_SAMPLES; unset: the canvas chooses (see SampleChoice).
  std::optional<int> samples;
  /// Where the canvas reads the time for pacing, for a frame's work (from the last
  /// present to the frame drawn) and for the frame rate; unset: the steady clock. Tests
  /// hand in the work they need.
  std::function<std::chrono::steady_clock::time_point()> tickClock;
  /// How the canvas waits for a present's time on tickClock's clock; unset: it sleeps until
  /// then. A test's clock hands in its own wait, which moves that clock on.
  std::function<void(std::chrono::steady_clock::time_point)> waitUntil;
  /// The refresh rate of the screen the canvas is on, hertz, read at every present; unset:
  /// its QScreen's. Tests hand in screens of the rates they need.
  std::function<double()> refreshHertz;
  /// Where the canvas reads the processor time the process has used (all its threads);
  /// unset: getrusage. A frame's work counts as the longer of its time and the processor
  /// time it took, so the count follows the user's cost too; a test that hands in its own
  /// tickClock and not this judges by its clock alone.
  std::function<std::chrono::duration<double>()> processorClock;
};

class RMCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit RMCanvas(QWidget* parent = nullptr, CanvasOptions options = {});
  ~RMCanvas() override;

  /// Begins the slow part of StartCanvas on a worker thread: the OpenGL context, the
  /// shader programs and a first frame drawn off screen, which makes the driver finish
  /// compiling them. StartCanvas then only waits for it and reports its failure. Optional;
  /// call at most once, before StartCanvas. Only on X11 (xcb): elsewhere it does nothing.
  void beginStart();
  /// Makes the scene and the OpenGL context. Call once, shown or not (the program calls it
  /// before showing the window); every other member except the placement needs it first.
  /// Throws Error when the X display offers no OpenGL (GLX), when there is no OpenGL 3.3
  /// core context or the shader does not compile.
  void StartCanvas();
  /// The retained-mode root: makes frames and lights.
  scene::Root& Factory();
  /// The camera's view on the canvas.
  scene::Viewport& Viewport();
  /// The root of the scene.
  scene::Frame& SceneFrame();
  /// The viewpoint: a child of the scene frame, starting at the origin, looking along +z
  /// with +y up.
  scene::Frame& CameraFrame();
  /// A new box mesh, centred on the origin of the frame it is added to; faces white.
  scene::Mesh& CreateBox(float width, float height, float depth);
  /// Advance, then Render: the scene's step and the picture of it.
  void Update();
  /// Advances the scene one step: each frame's set rotation once. Draws nothing.
  void Advance();
  /// Renders the camera's view, presenting it before returning; with vsync, not before the
  /// next tick (1/60 s after the last present, on any screen), or the next refresh on a
  /// screen slower than 60 Hz. Moves nothing. While the canvas cannot be seen (hidden,
  /// minimised, its window or top-level not exposed, no area) it waits for that time
  /// (kHiddenWait without vsync) instead of rendering.
  /// Throws Error when rendering fails.
  void Render();
  /// True when the view can be seen: shown, exposed with its window, not minimised and with
  /// an area. Update renders only then.
  bool seen() const;
  /// Frames presented per second, measured over about the last second (60 on a screen of
  /// 144 Hz: one present a tick).
  double FPS() const;
  /// The refresh interval of the display the canvas is on now, seconds; that of 60 Hz where
  /// the screen does not say.
  std::chrono::duration<double> refreshInterval() const;

  /// The control's left edge in the parent window, pixels.
  int Left() const;
  /// Sets the control's width, pixels (negative counts as 0, a fraction rounds half to
  /// even; not a number or infinite is an Error).
  void SetWidth(float pixels);
  /// Sets the control's height, pixels, as SetWidth.
  void SetHeight(float pixels);

  /// The samples a pixel the last frame was drawn with, as read back from the framebuffer
  /// it was drawn into; before the first frame, the count it will be drawn with (after
  /// StartCanvas). The count is fixed by the options or TARVOLO_SAMPLES, else chosen from the
  /// frames' own work (not the waits for the display): the most while a frame's work fits
  /// the tick (or the refresh of a screen slower than 60 Hz) with a margin, fewer where it
  /// does not. A new count changes only the canvas's own framebuffer, never the view's
  /// native window.
  int samples() const;

  /// Frames actually rendered so far (not counting waits while hidden).
  std::uint64_t framesRendered() const;
  /// The size of the view's window, device-independent pixels: the control's size, within
  /// the largest picture the OpenGL driver can render (once started).
  QSize viewSize() const;
  /// The largest picture the OpenGL driver can render, device pixels (after StartCanvas).
  QSize maximumRenderSize() const;

  /// Renders the camera's current view (without advancing the scene) off screen, exactly
  /// as Update last drew it (with as many samples), and returns it: the control's width and height
  /// in device pixels (its size times the device pixel ratio, which the image carries), top row
  /// first. Independent of what covers the window. Throws Error when the control has no area or
  /// OpenGL fails.
  QImage grabFrame();

  /// True when the X server agreed to report held keys without release events between
  /// repeats (XKB detectable auto-repeat), which the canvas asks for only where the server
  /// also reports raw key presses (XInput 2); false on other window systems. Set by
  /// StartCanvas.
  bool detectableAutoRepeat() const;
  /// The OpenGL context's format (version, samples, swap interval), after StartCanvas.
  QSurfaceFormat surfaceFormat() const;

  /// Raises KeyDown (`pressed`) or KeyUp of `keyCode` with shift state 0, as a key of the
  /// keyboard would: only while the canvas has the keyboard focus, else nothing. For other
  /// devices that act as keys (gamepads).
  void raiseKey(std::int16_t keyCode, bool pressed);

 signals:
  // Both are raised inside Qt's event dispatch, so a handler must not let an exception
  // out: it keeps its failure for the loop to rethrow after the dispatch.

  /// A key went down (and again at each auto-repeat) while the canvas had the focus.
  void KeyDown(std::int16_t keyCode, std::int16_t shift);
  /// A key of the keyboard went down while the canvas had the focus: once a press, just
  /// before its KeyDown, never at a repeat. The window system tells the two apart (on X11
  /// the server's raw key presses), so a release that reached another window, or none,
  /// changes nothing. raiseKey raises none.
  void KeyPressed(std::int16_t keyCode, std::int16_t shift);
  /// A key was released while the canvas had the focus; once per physical release.
  void KeyUp(std::int16_t keyCode, std::int16_t shift);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  /// Raises KeyDown for a press, KeyUp for a release that is no auto-repeat; a key without
  /// a virtual-key code is left to the parent.
  void raiseKeyEvent(QKeyEvent& event);
  /// Whether `press` is a key going down rather than the repeat of a held key; answers true
  /// once for each press the X server reports.
  bool isKeyGoingDown(const QKeyEvent& press) const;
  /// Makes the view's window again, in place of one another client destroyed.
  void remakeView();

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace canvas
