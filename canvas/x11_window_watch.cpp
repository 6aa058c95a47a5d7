// SPDX-License-Identifier: MIT
#include "canvas/x11_window_watch.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

#include <xcb/xcb.h>

namespace canvas {

namespace {

class DestructionWatch : public QObject, public QAbstractNativeEventFilter {
 public:
  DestructionWatch(QWidget& window, std::function<void()> destroyed)
      : QObject(&window), window_(&window), destroyed_(std::move(destroyed)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~DestructionWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t" || !window_) {
      return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_DESTROY_NOTIFY) {
      return false;
    }
    // Qt destroys a window of its own only with (or after) its widget, so the id a living
    // widget still holds was destroyed from outside.
    const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
    const WId id = window_->internalWinId();
    if (id != 0 && destroy->window == id) {
      destroyed_();
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
  std::function<void()> destroyed_;
};

class UnmapWatch : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit UnmapWatch(QWidget& window) : QObject(&window), window_(&window) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~UnmapWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t" || !window_) {
      return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_UNMAP_NOTIFY) {
      return false;
    }
    const auto* unmap = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
    const WId id = window_->internalWinId();
    // Qt unmaps a window only as it hides it, so by the time the notice arrives a widget
    // Qt unmapped is no longer visible.
    if (id == 0 || unmap->window != id || !window_->isVisible()) {
      return false;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 != nullptr) {
      xcb_map_window(x11->connection(), static_cast<xcb_window_t>(id));
      xcb_flush(x11->connection());
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
};

}  // namespace

void keepNativeWindowMapped(QWidget& window) {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    new UnmapWatch(window);
  }
}

void watchNativeDestruction(QWidget& window, std::function<void()> destroyed) {
  new DestructionWatch(window, std::move(destroyed));
}

ForeignDestructionWatch::ForeignDestructionWatch(QObject& parent, std::function<void()> destroyed)
    : QObject(&parent), destroyed_(std::move(destroyed)) {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    QCoreApplication::instance()->installNativeEventFilter(this);
    installed_ = true;
  }
}

ForeignDestructionWatch::~ForeignDestructionWatch() {
  if (installed_) {
    QCoreApplication::instance()->removeNativeEventFilter(this);
  }
}

void ForeignDestructionWatch::watch(QWindow& window) { window_ = &window; }

bool ForeignDestructionWatch::nativeEventFilter(const QByteArray& eventType, void* message,
                                                qintptr*) {
  if (eventType != "xcb_generic_event_t") {
    return false;
  }
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & ~0x80) != XCB_DESTROY_NOTIFY || !window_ ||
      window_->handle() == nullptr) {
    return false;
  }
  // Qt destroys the native window of a QWindow only with it or as it is destroyed, after
  // which the QWindow has no native window (handle) any more.
  const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
  if (destroy->window == static_cast<xcb_window_t>(window_->winId())) {
    window_ = nullptr;
    destroyed_();
  }
  return false;
}

}  // namespace canvas
