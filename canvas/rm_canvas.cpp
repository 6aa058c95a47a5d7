// SPDX-License-Identifier: MIT
#include "canvas/rm_canvas.h"

#include "canvas/error.h"
#include "canvas/frame_pacing.h"
#include "canvas/frame_rate.h"
#include "canvas/renderer.h"
#include "canvas/sample_choice.h"
#include "canvas/x11_glx.h"
#include "canvas/x11_window_watch.h"
#include "input/key_codes.h"
#include "input/x11_keyboard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace canvas {

/// The native OpenGL window that shows the view. It never keeps a key: whatever reaches
/// it (when the window system focuses it rather than the top-level window) goes on to
/// the canvas widget, so keys arrive the same way whichever of the two has the focus.
class CanvasWindow : public QWindow {
 public:
  explicit CanvasWindow(RMCanvas& canvas) : canvas_(canvas) { setSurfaceType(OpenGLSurface); }

 protected:
  void keyPressEvent(QKeyEvent* event) override { forward(*event); }
  void keyReleaseEvent(QKeyEvent* event) override { forward(*event); }
  // Focused by the window system, the view's window makes the canvas Qt's focus widget
  // again, once the container has dropped the widget focus, as it does for an embedded
  // window that takes the focus.
  void focusInEvent(QFocusEvent* event) override {
    QWindow::focusInEvent(event);
    QMetaObject::invokeMethod(
        &canvas_, [canvas = &canvas_] { canvas->setFocus(Qt::ActiveWindowFocusReason); },
        Qt::QueuedConnection);
  }
  void mousePressEvent(QMouseEvent* event) override {
    canvas_.setFocus(Qt::MouseFocusReason);
    event->accept();
  }

 private:
  void forward(QKeyEvent& event) {
    const std::unique_ptr<QKeyEvent> copy(event.clone());
    QCoreApplication::sendEvent(&canvas_, copy.get());
    event.setAccepted(copy->isAccepted());
  }

  RMCanvas& canvas_;
};

namespace {

// Qt's Wayland client exposes a child window (a sub-surface) only when it is shown or
// resized while its top-level is exposed. The view's window is shown with the main
// window, before the compositor has configured that, so on a compositor that keeps the
// size it was asked for it stayed unexposed, and the view undrawn, until a resize. This
// watches the top-level and, once it is exposed, shows the view's window again.
class WaylandExposure : public QObject {
 public:
  explicit WaylandExposure(QWindow& view) : view_(view) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose) {
      QMetaObject::invokeMethod(
          this, [this, topLevel = static_cast<QWindow*>(watched)] { reshow(*topLevel); },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void reshow(const QWindow& topLevel) {
    if (topLevel.isExposed() && view_.isVisible() && !view_.isExposed()) {
      view_.setVisible(false);
      view_.setVisible(true);
    }
  }

  QWindow& view_;
};

int widgetPixels(float pixels, const char* operation) {
  if (!std::isfinite(pixels)) {
    throw Error(std::string(operation) + ": " + tarvolo::errorNumberText(pixels) +
                " is not a size");
  }
  // A fraction rounds half to even (nearbyint in the default rounding mode), the rounding
  // the program gives its own numbers (thrust, yaw rate, readouts): 10.5 pixels become 10.
  const float clamped = std::clamp(pixels, 0.0f, static_cast<float>(QWIDGETSIZE_MAX));
  return static_cast<int>(std::nearbyint(clamped));
}

/// A size in device-independent pixels as device pixels, each side rounded to nearest.
QSize devicePixelSize(QSize pixels, qreal ratio) {
  return {static_cast<int>(std::lround(pixels.width() * ratio)),
          static_cast<int>(std::lround(pixels.height() * ratio))};
}

/// Processor time the whole process has used so far (all its threads, the driver's
/// rasterising threads among them).
std::chrono::duration<double> processTime() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) {
    return {};
  }
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return std::chrono::duration<double>(seconds(usage.ru_utime) + seconds(usage.ru_stime));
}

/// Mesa's software rasteriser reads LP_NUM_THREADS once, when the first context is made, and
/// otherwise starts a thread a processor: on a machine of many cores each frame then pays
/// for waking them all. Before any context, this asks for as few as a frame covering the
/// whole screen needs (rasterThreads); a setting of the user's own stands. Other drivers
/// ignore the variable.
void fitRasterThreads() {
  static const bool once = [] {
    if (std::getenv(kRasterThreadsVariable) != nullptr) {
      return true;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
      return true;
    }
    const QSize size = screen->size() * screen->devicePixelRatio();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                          ? CPU_COUNT(&allowed)
                          : static_cast<int>(std::thread::hardware_concurrency());
    const qreal hertz = screen->refreshRate();
    const int threads =
        rasterThreads(static_cast<double>(size.width()) * size.height(), cores,
                      std::chrono::duration<double>(hertz >= 1 ? 1 / hertz : 1.0 / 60));
    setenv(kRasterThreadsVariable, std::to_string(threads).c_str(), 0);
    return true;
  }();
  (void)once;
}

}  // namespace

struct RMCanvas::Impl {
  CanvasOptions options;
  CanvasWindow* window = nullptr;  // owned by the container
  QWidget* container = nullptr;    // a child of the canvas
  std::unique_ptr<scene::Root> root;
  scene::Frame* camera = nullptr;
  scene::Viewport viewport;
  // The renderer of the view's window, with a context of its format (one sample a pixel:
  // the renderer keeps the samples in a framebuffer of its own).
  std::unique_ptr<Renderer> renderer;
  std::string samplesError;                          // a fixed count the canvas does not draw with
  std::future<std::unique_ptr<Renderer>> preparing;  // begun by beginStart
  FrameRateMeter meter;
  std::optional<int> fixedSamples;
  std::optional<SampleChoice> choice;
  std::optional<FrameTimes> times;              // one present a tick with vsync; each frame's work
  std::chrono::duration<double> presentedAt{};  // processTime() after the last present
  std::uint64_t frames = 0;
  bool detectableAutoRepeat = false;
  // The X server's word on which presses are keys going down (X11 with XInput 2).
  std::unique_ptr<tarvolo::X11KeyPresses> keyPresses;
  bool focusTaken = false;
  std::unique_ptr<WaylandExposure> waylandExposure;
  ForeignDestructionWatch* viewWatch = nullptr;  // a child of the canvas

  /// Makes the view's window and its container, a child of `canvas`.
  void makeView(RMCanvas& canvas) {
    window = new CanvasWindow(canvas);
    window->setFormat(Renderer::requestedFormat(options.vsync));
    container = QWidget::createWindowContainer(window, &canvas);
    container->setFocusPolicy(Qt::NoFocus);
    // When the window system focuses the view's own window, Qt focuses its container;
    // the proxy hands that focus on to the canvas.
    container->setFocusProxy(&canvas);
    viewWatch->watch(*window);
  }

  void requireStarted(const char* member) const {
    if (!root) {
      throw Error(std::string(member) + ": the canvas has not been started (StartCanvas)");
    }
  }

  SceneView view() const { return SceneView{*root, *camera, viewport}; }

  /// The count the next frame is drawn with.
  int wantedSamples() const { return fixedSamples ? *fixedSamples : choice->samples(); }

  std::chrono::duration<double> processorTime() const {
    return options.processorClock ? options.processorClock() : processTime();
  }

  FrameRateMeter::Clock::time_point clock() const {
    return options.tickClock ? options.tickClock() : FrameRateMeter::Clock::now();
  }

  void waitUntil(FrameRateMeter::Clock::time_point time) const {
    if (options.waitUntil) {
      options.waitUntil(time);
    } else {
      std::this_thread::sleep_until(time);
    }
  }

  /// Reads the fixed sample count from the options or else the environment; a count the
  /// canvas does not draw with is kept as the error StartCanvas reports. The variable is
  /// taken only as written "4" or "1": no sign, space or leading zero.
  void readFixedSamples() {
    std::optional<int> asked = options.samples;
    std::string source = "the canvas's sample count " + std::to_string(asked.value_or(0));
    if (!asked) {
      const char* text = std::getenv(kSamplesVariable);
      if (text == nullptr) {
        return;
      }
      source = std::string(kSamplesVariable) + " (\"" + text + "\")";
      const std::string_view written(text);
      const char* const end = written.data() + written.size();
      int count = 0;
      const auto [stop, fault] = std::from_chars(written.data(), end, count);
      // from_chars takes no "+" and no space, and a minus gives no count; a leading zero
      // ("04") it would take.
      const bool plain = fault == std::errc() && stop == end && written.front() != '0';
      asked = plain ? count : 0;
    }
    if (std::ranges::find(kSampleCounts, *asked) == kSampleCounts.end()) {
      samplesError = source + " is not a sample count the canvas draws with (4 or 1)";
      return;
    }
    fixedSamples = asked;
  }

  /// The view's window fills the canvas, as far as the driver can render a picture.
  void placeView(const QWidget& canvas) {
    QSize size = canvas.size();
    if (renderer) {
      const QSize limit = renderer->maximumRenderSize();
      const qreal ratio = canvas.devicePixelRatioF();
      size = size.boundedTo(
          QSize(static_cast<int>(limit.width() / ratio), static_cast<int>(limit.height() / ratio)));
    }
    container->setGeometry(QRect(QPoint(0, 0), size));
  }
};

RMCanvas::RMCanvas(QWidget* parent, CanvasOptions options)
    : QWidget(parent), impl_(std::make_unique<Impl>()) {
  fitRasterThreads();
  impl_->options = options;
  impl_->readFixedSamples();
  setFocusPolicy(Qt::StrongFocus);
  // Another client may destroy the view's native window: the view is made again, as its
  // user would want, rather than left dead. Outside the event it comes in.
  impl_->viewWatch = new ForeignDestructionWatch(*this, [this] {
    QMetaObject::invokeMethod(this, [this] { remakeView(); }, Qt::QueuedConnection);
  });
  impl_->makeView(*this);
  impl_->placeView(*this);
}

void RMCanvas::remakeView() {
  QWidget* gone = impl_->container;
  impl_->makeView(*this);
  impl_->placeView(*this);
  impl_->container->setVisible(gone->isVisibleTo(this));
  delete gone;  // and with it the window whose native window is gone
}

RMCanvas::~RMCanvas() = default;

void RMCanvas::beginStart() {
  if (impl_->root || impl_->preparing.valid()) {
    throw Error("beginStart: the canvas has already been started or is being started");
  }
  // On Wayland Qt makes an off-screen surface from a hidden window, and a window may only be
  // made on the GUI thread; there StartCanvas makes everything itself.
  if (QGuiApplication::platformName() != QLatin1String("xcb") || displayWithoutGlx()) {
    return;  // (without GLX, StartCanvas reports it)
  }
  impl_->preparing =
      std::async(std::launch::async, [format = impl_->window->requestedFormat(), gui = thread()] {
        auto renderer = std::make_unique<Renderer>(format);
        renderer->warmUp();
        renderer->moveToThread(gui);
        return renderer;
      });
}

void RMCanvas::StartCanvas() {
  if (impl_->root) {
    throw Error("StartCanvas: the canvas has already been started");
  }
  if (!impl_->samplesError.empty()) {
    throw Error("StartCanvas: " + impl_->samplesError);
  }
  // Without GLX Qt would go on with another way to OpenGL that cannot draw into the window,
  // and the first frame would fail with a cause nobody could act on.
  if (const std::optional<std::string> display = displayWithoutGlx()) {
    throw Error("the display " + *display + " offers no OpenGL (GLX)");
  }
  auto renderer = impl_->preparing.valid()
                      ? impl_->preparing.get()
                      : std::make_unique<Renderer>(impl_->window->requestedFormat());
  // The X requests are X11's alone: on Wayland (and any other platform) nothing of X runs.
  // Without release/press pairs Qt marks no press a repeat, so the server is asked to leave
  // them out only where its raw key presses tell a key going down from a repeat.
  std::unique_ptr<tarvolo::X11KeyPresses> keyPresses;
  bool detectable = false;
  if (QGuiApplication::platformName() == QLatin1String("xcb") && tarvolo::askRawKeyPresses()) {
    keyPresses = std::make_unique<tarvolo::X11KeyPresses>();
    detectable = tarvolo::askDetectableAutoRepeat();
  }
  auto root = std::make_unique<scene::Root>();
  impl_->camera = &root->CreateFrame(root->SceneFrame());
  impl_->root = std::move(root);
  impl_->renderer = std::move(renderer);
  impl_->detectableAutoRepeat = detectable;
  if (keyPresses) {
    QCoreApplication::instance()->installNativeEventFilter(keyPresses.get());
    impl_->keyPresses = std::move(keyPresses);
  }
  // A frame's work has a tick to fit in, not a refresh: on a 144 Hz screen a frame is shown
  // for 2 or 3 refreshes.
  impl_->choice.emplace(std::vector<int>(kSampleCounts.begin(), kSampleCounts.end()),
                        workInterval(refreshInterval()));
  std::optional<FramePacer::Clock::duration> pacing;
  if (impl_->options.vsync) {
    pacing = pacerRefresh(refreshInterval());
  }
  impl_->times.emplace(pacing);
  impl_->placeView(*this);
}

scene::Root& RMCanvas::Factory() {
  impl_->requireStarted("Factory");
  return *impl_->root;
}

scene::Viewport& RMCanvas::Viewport() {
  impl_->requireStarted("Viewport");
  return impl_->viewport;
}

scene::Frame& RMCanvas::SceneFrame() {
  impl_->requireStarted("SceneFrame");
  return impl_->root->SceneFrame();
}

scene::Frame& RMCanvas::CameraFrame() {
  impl_->requireStarted("CameraFrame");
  return *impl_->camera;
}

scene::Mesh& RMCanvas::CreateBox(float width, float height, float depth) {
  impl_->requireStarted("CreateBox");
  return impl_->root->CreateBox(width, height, depth);
}

void RMCanvas::Update() {
  impl_->requireStarted("Update");
  Advance();
  Render();
}

void RMCanvas::Advance() {
  impl_->requireStarted("Advance");
  impl_->root->Update();
}

void RMCanvas::Render() {
  impl_->requireStarted("Render");
  CanvasWindow& window = *impl_->window;
  const QSize devicePixels = devicePixelSize(window.size(), window.devicePixelRatio());
  if (!seen()) {
    // Where nobody sees the canvas the ticks keep their 1/60 s; the wait is no frame's work.
    if (impl_->options.vsync) {
      impl_->waitUntil(impl_->times->unseen(impl_->clock()));
    } else {
      impl_->times->restart();
      std::this_thread::sleep_for(kHiddenWait);
    }
    return;
  }
  std::chrono::duration<double> processorWork{};
  try {
    impl_->renderer->render(window, impl_->view(), devicePixels, impl_->wantedSamples());
    processorWork = impl_->processorTime() - impl_->presentedAt;
    // The screen's refresh is read at every present, so a window moved to another screen (or
    // a screen given another mode) is paced by its refresh from the next present on.
    impl_->times->setRefresh(pacerRefresh(refreshInterval()));
    // The wait for the next tick; under vsync the present then waits for the refresh after it.
    impl_->waitUntil(impl_->times->drawn(impl_->clock()));
    impl_->renderer->present(window);
  } catch (const Error&) {
    // Another client may destroy the window at any moment (the driver then cannot draw into
    // it); the notice of it comes with the next events, and closes the program as a close.
    if (!x11WindowGone(window.winId())) {
      throw;
    }
    impl_->times->restart();
    return;
  }
  ++impl_->frames;
  const FrameRateMeter::Clock::time_point presented = impl_->clock();
  impl_->meter.frameRendered(presented);
  const std::chrono::duration<double> presentedAt = impl_->processorTime();
  const bool counted = impl_->presentedAt.count() > 0;
  impl_->presentedAt = presentedAt;
  if (const auto work = impl_->times->presented(presented)) {
    // The user's cost as well as the time: the processor time of all threads (with the
    // rasteriser's), which many cores hide from the wall clock.
    const bool ownClock = impl_->options.tickClock && !impl_->options.processorClock;
    const SampleChoice::Seconds wall = *work;
    impl_->choice->frameWorked(
        ownClock || !counted ? wall : std::max(wall, kProcessorWeight * processorWork));
  }
}

bool RMCanvas::seen() const {
  if (!impl_->window) {
    return false;
  }
  const CanvasWindow& window = *impl_->window;
  // The view's window is a child: unmapping its top-level (no window manager, another
  // desktop) leaves the child mapped and, to Qt, exposed; only the top-level is told.
  const QWindow* topLevel = this->window()->windowHandle();
  return isVisible() && window.isExposed() && topLevel != nullptr && topLevel->isExposed() &&
         !this->window()->isMinimized() &&
         !devicePixelSize(window.size(), window.devicePixelRatio()).isEmpty() && !size().isEmpty();
}

int RMCanvas::samples() const {
  impl_->requireStarted("samples");
  const int drawn = impl_->renderer->drawnSamples();
  return drawn > 0 ? drawn : impl_->wantedSamples();
}

std::chrono::duration<double> RMCanvas::refreshInterval() const {
  const QScreen* shown = screen();
  const double hertz = impl_->options.refreshHertz ? impl_->options.refreshHertz()
                       : shown != nullptr          ? shown->refreshRate()
                                                   : 0;
  return std::chrono::duration<double>(hertz >= 1 ? 1 / hertz : 1.0 / 60);
}

double RMCanvas::FPS() const {
  impl_->requireStarted("FPS");
  return impl_->meter.perSecond(impl_->clock());
}

int RMCanvas::Left() const { return x(); }

void RMCanvas::SetWidth(float pixels) { resize(widgetPixels(pixels, "SetWidth"), height()); }

void RMCanvas::SetHeight(float pixels) { resize(width(), widgetPixels(pixels, "SetHeight")); }

QSize RMCanvas::viewSize() const { return impl_->container->size(); }

QSize RMCanvas::maximumRenderSize() const {
  impl_->requireStarted("maximumRenderSize");
  return impl_->renderer->maximumRenderSize();
}

std::uint64_t RMCanvas::framesRendered() const {
  impl_->requireStarted("framesRendered");
  return impl_->frames;
}

QImage RMCanvas::grabFrame() {
  impl_->requireStarted("grabFrame");
  const qreal ratio = devicePixelRatioF();
  const QSize devicePixels = devicePixelSize(size(), ratio);
  if (devicePixels.isEmpty()) {
    throw Error("grabFrame: the canvas has no area (" + std::to_string(width()) + " x " +
                std::to_string(height()) + " pixels)");
  }
  QImage image = impl_->renderer->grab(impl_->view(), devicePixels, samples());
  image.setDevicePixelRatio(ratio);
  return image;
}

bool RMCanvas::detectableAutoRepeat() const {
  impl_->requireStarted("detectableAutoRepeat");
  return impl_->detectableAutoRepeat;
}

QSurfaceFormat RMCanvas::surfaceFormat() const {
  impl_->requireStarted("surfaceFormat");
  return impl_->renderer->format();
}

void RMCanvas::raiseKey(std::int16_t keyCode, bool pressed) {
  if (!hasFocus()) {
    return;
  }
  if (pressed) {
    emit KeyDown(keyCode, 0);
  } else {
    emit KeyUp(keyCode, 0);
  }
}

void RMCanvas::keyPressEvent(QKeyEvent* event) { raiseKeyEvent(*event); }

void RMCanvas::keyReleaseEvent(QKeyEvent* event) { raiseKeyEvent(*event); }

void RMCanvas::raiseKeyEvent(QKeyEvent& event) {
  const std::int16_t code = tarvolo::virtualKeyCode(event.key(), event.modifiers());
  if (code == 0) {
    event.ignore();
    return;
  }
  event.accept();
  const std::int16_t shift = tarvolo::shiftState(event.modifiers());
  if (event.type() == QEvent::KeyPress) {
    if (isKeyGoingDown(event)) {
      emit KeyPressed(code, shift);
    }
    emit KeyDown(code, shift);
  } else if (!event.isAutoRepeat()) {
    // Under X11 a held key may come as release/press pairs; the release of such a pair is
    // no release of the key. (Detectable auto-repeat, where the server offers it, stops
    // most of them at the source.) On Wayland Qt repeats a held key itself, with
    // release/press pairs marked the same way.
    emit KeyUp(code, shift);
  }
}

bool RMCanvas::isKeyGoingDown(const QKeyEvent& press) const {
  // A press that the X server did not make (a test's event, with no X key code) is judged
  // by its mark alone.
  if (impl_->keyPresses && press.nativeScanCode() != 0) {
    return impl_->keyPresses->takePress(press.nativeScanCode(),
                                        static_cast<std::uint32_t>(press.timestamp()));
  }
  // Wayland: Qt repeats a held key itself and marks the repeats. X11 without raw key
  // presses: the server sends a repeat as a release/press pair at one time, and Qt marks
  // the pair.
  return !press.isAutoRepeat();
}

void RMCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  impl_->placeView(*this);
  if (impl_->choice) {
    impl_->choice->resized();
  }
}

void RMCanvas::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The canvas comes first in its window's tab order: it holds the focus when the window
  // opens, unless the window has already given it to another control.
  if (!impl_->focusTaken && window()->focusWidget() == nullptr) {
    setFocus(Qt::ActiveWindowFocusReason);
  }
  impl_->focusTaken = true;
  QWindow* topLevel = window()->windowHandle();
  if (!impl_->waylandExposure && topLevel != nullptr &&
      QGuiApplication::platformName() == QLatin1String("wayland")) {
    impl_->waylandExposure = std::make_unique<WaylandExposure>(*impl_->window);
    topLevel->installEventFilter(impl_->waylandExposure.get());
  }
}

}  // namespace canvas
