#include "app/full_screen.h"

#include "canvas/rm_canvas.h"

#include <QWidget>

namespace tarvolo {

FullScreenKey::FullScreenKey(QWidget& window, canvas::RMCanvas& canvas)
    : QObject(&window), window_(window) {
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
  // Only the full-screen flag flips: a maximised window comes back maximised. On X11 and
  // Wayland the window manager or compositor then sets the state and the size.
  window_.setWindowState(window_.windowState() ^ Qt::WindowFullScreen);
}

void FullScreenKey::keyUp(std::int16_t keyCode) {
  if (keyCode == kFullScreenKey) {
    held_ = false;
  }
}

}  // namespace tarvolo
