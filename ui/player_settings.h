// SPDX-License-Identifier: MIT
#pragma once
// The kept settings as the main window lives them: the window put back where it was (where
// that still fits on a screen), full screen and maximised as they were, the mute, and the
// controls dialog (the menu's Controls entry and F2), whose changes go to the gamepad, the
// key bindings and the settings file.

#include "ui/settings_file.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QMainWindow;
class QTimer;

namespace tarvolo {

class ControlsDialog;
class Gamepad;

/// The virtual-key code of F2, which opens the controls dialog.
inline constexpr std::int16_t kControlsKey = 113;

class PlayerSettings : public QObject {
 public:
  /// `store` holds what was read at start; `gamepad` reads the pads with its pad settings;
  /// `keysChanged` gets the key bindings whenever the player changes them.
  PlayerSettings(QMainWindow& window, std::unique_ptr<SettingsStore> store, Gamepad& gamepad,
                 std::function<void(const KeyBindings&)> keysChanged);
  ~PlayerSettings() override;

  const Settings& settings() const { return store_->settings(); }

  /// Before the window is first shown: its kept size and place, where they fit wholly on a
  /// screen there is now; else it keeps the design's size, centred. True when it was placed.
  bool placeWindow();
  /// Once the window is shown: full screen or maximised as kept.
  void restoreWindowState();
  /// The player turned the engine sound off (`muted`) or on.
  void muteChanged(bool muted);
  /// Makes the controls dialog on first use, then shows and activates it.
  void showControls();
  /// The controls dialog; nullptr before its first use.
  ControlsDialog* controls() const;
  /// A pad input that came on: the controls dialog binds it while it waits for one. True
  /// when it was taken.
  bool padInput(PadInput input);
  /// The program ends: the window's last place is kept, if it moved.
  void ending();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  /// Keeps `next` in the store (and the file).
  void change(const Settings& next);
  /// The window's state and normal place as they are now, into `next`.
  Settings withWindow() const;

  QMainWindow& window_;
  std::unique_ptr<SettingsStore> store_;
  Gamepad& gamepad_;
  std::function<void(const KeyBindings&)> keysChanged_;
  QPointer<ControlsDialog> controls_;
  std::optional<DesktopRect> normalPlace_;
  // A drag moves the window many times a second: its place is kept once it rests.
  QTimer* placeLater_ = nullptr;
};

}  // namespace tarvolo
