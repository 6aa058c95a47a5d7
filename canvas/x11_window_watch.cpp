// SPDX-License-Identifier: MIT
#include "canvas/x11_window_watch.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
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

}  // namespace

void watchNativeDestruction(QWidget& window, std::function<void()> destroyed) {
  new DestructionWatch(window, std::move(destroyed));
}

}  // namespace canvas
