// SPDX-License-Identifier: MIT
#pragma once
// The full-screen key of the key table (F11) on the canvas puts the main window in full
// screen and back.

#include "input/key_table.h"

#include <QObject>

#include <cstdint>
#include <span>

class QWidget;

namespace canvas {
class RMCanvas;
}

namespace tarvolo {

/// Watches the canvas's key events: each press of the full-screen key toggles `window` between full
/// screen and the state it had before (normal or maximised), however it came to full screen (F11 or
/// the window manager's own action); the repeats of a held F11 change nothing, whatever became of
/// the last release (the canvas's KeyPressed). The key still reaches the canvas's other handlers
/// like any other.
class FullScreenKey : public QObject {
 public:
  /// `keys`: the key table that names the full-screen key; it outlives the watch.
  FullScreenKey(QWidget& window, canvas::RMCanvas& canvas,
                std::span<const KeyBinding> keys = defaultKeyTable());

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void keyPressed(std::int16_t keyCode, std::int16_t shift);

  QWidget& window_;
  std::span<const KeyBinding> keys_;
  // The state before full screen. A window manager may drop the maximised state from the
  // window's properties while it is in full screen (openbox does), so it is kept here.
  Qt::WindowStates beforeFullScreen_;
};

}  // namespace tarvolo
