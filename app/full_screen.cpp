// SPDX-License-Identifier: MIT
#include "app/full_screen.h"

#include "canvas/rm_canvas.h"

#include <QEvent>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace tarvolo {

FullScreenKey::FullScreenKey(QWidget& window, canvas::RMCanvas& canvas)
    : QObject(&window), window_(window) {
  window.installEventFilter(this);
  connect(&canvas, &canvas::RMCanvas::KeyDown, this,
          [this](std::int16_t keyCode, std::int16_t) { keyDown(keyCode); });
  connect(&canvas, &canvas::RMCanvas::KeyUp, this,
          [this](std::int16_t keyCode, std::int16_t) { keyUp(keyCode); });
}

void FullScreenKey::keyDown(std::int16_t keyCode) {
  if (keyCode != kFullScreenKey || held_) {
    return;
  }
  held_ = true;
  // The window manager or the compositor then sets the state and the size.
  if (window_.isFullScreen()) {
    window_.setWindowState(beforeFullScreen_);
  } else {
    window_.setWindowState(window_.windowState() | Qt::WindowFullScreen);
  }
}

bool FullScreenKey::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::WindowDeactivate) {
    held_ = false;  // F11's release, if it comes, goes to the window that has the focus
  }
  if (watched == &window_ && event->type() == QEvent::WindowStateChange) {
    const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    if (window_.isFullScreen() && !old.testFlag(Qt::WindowFullScreen)) {
      beforeFullScreen_ = old & ~Qt::WindowMinimized;
    }
  }
  return false;
}

void FullScreenKey::keyUp(std::int16_t keyCode) {
  if (keyCode == kFullScreenKey) {
    held_ = false;
  }
}

}  // namespace tarvolo
