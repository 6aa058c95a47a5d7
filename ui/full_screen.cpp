// SPDX-License-Identifier: MIT
#include "ui/full_screen.h"

#include "canvas/rm_canvas.h"

#include <QEvent>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace tarvolo {

// Toggles the window's full screen from a key press on the canvas, while an event filter on the
// window notes the state it had on each entry, so the next press can put that state back whoever
// caused the change.
FullScreenKey::FullScreenKey(QWidget& window, canvas::RMCanvas& canvas,
                             std::span<const KeyBinding> keys)
    : QObject(&window), window_(window), keys_(keys) {
  window.installEventFilter(this);
  connect(&canvas, &canvas::RMCanvas::KeyPressed, this,
          [this](std::int16_t keyCode, std::int16_t shift) { keyPressed(keyCode, shift); });
}

void FullScreenKey::keyPressed(std::int16_t keyCode, std::int16_t shift) {
  if (actionFor(keys_, keyCode, shift) != Action::FullScreen) {
    return;
  }
  // The window manager or the compositor then sets the state and the size.
  if (window_.isFullScreen()) {
    window_.setWindowState(beforeFullScreen_);
  } else {
    window_.setWindowState(window_.windowState() | Qt::WindowFullScreen);
  }
}

bool FullScreenKey::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::WindowStateChange) {
    const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    if (window_.isFullScreen() && !old.testFlag(Qt::WindowFullScreen)) {
      // Taken only on the step into full screen, so a later state change within it cannot
      // overwrite it. With minimised masked out, leaving by the key does not minimise the window.
      beforeFullScreen_ = old & ~Qt::WindowMinimized;
    }
  }
  return false;
}

}  // namespace tarvolo
