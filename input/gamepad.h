// SPDX-License-Identifier: MIT
#pragma once
// Gamepads and joysticks through SDL 2: its joystick and game-controller subsystems only
// (no SDL window, video or audio). Devices come and go while the program runs; each poll
// turns what they did into the flight keys' events (input/pad_keys.h).

#include "input/pad_keys.h"

#include <array>
#include <functional>
#include <map>

struct _SDL_GameController;
struct _SDL_Joystick;

namespace tarvolo {

/// How the keyboard repeats a held key: the X server's setting (XKB) on X11, else the
/// usual 660 ms, then 25 a second.
KeyRepeat keyboardRepeat();

/// Where a poll hands what the pads did; an empty function drops its kind.
struct PadSink {
  /// The flight keys' events.
  std::function<void(const PadKeyEvent&)> key;
  /// The other actions and the pad's commands, once a press.
  std::function<void(const PadTarget&)> command;
  /// Every input that came on, bound or not.
  std::function<void(PadInput)> input;
};

class Gamepad {
 public:
  /// Starts SDL's joystick subsystems, held keys repeating as `repeat` says, the controls
  /// read as `settings` say. When SDL cannot start (no devices, no udev, no permission)
  /// every poll does nothing; nothing is printed either way.
  explicit Gamepad(KeyRepeat repeat, PadSettings settings = {});
  ~Gamepad();
  Gamepad(const Gamepad&) = delete;
  Gamepad& operator=(const Gamepad&) = delete;

  /// Reads what the pads did since the last poll, opens pads that were connected and
  /// releases what disconnected ones held, and hands each key event to `raise` in order.
  void poll(const std::function<void(const PadKeyEvent&)>& raise);
  /// As above, handing each kind to `sink`.
  void poll(const PadSink& sink);

  /// Reads the controls as `settings` say from now on.
  void setSettings(PadSettings settings);
  /// Where `stick` of the pad that moved a stick last stands (PadKeys::stickPosition).
  std::array<double, 2> stickPosition(Stick stick) const;

 private:
  /// Opens the device at SDL's device index `index`, a gamepad of SDL's database by its
  /// standard layout and any other joystick as a plain one, and reads its controls.
  void open(int index);
  /// Closes the device with SDL's instance id `instance`, gone at `at`.
  void close(int instance, PadTime at);
  /// True when the device with SDL's instance id `instance` is open, as a gamepad when
  /// `gamepad`, else as a plain joystick.
  bool openAs(int instance, bool gamepad) const;

  /// An open device: a gamepad (with its joystick) or a plain joystick.
  struct Device {
    _SDL_GameController* controller = nullptr;
    _SDL_Joystick* joystick = nullptr;
  };
  PadKeys keys_;
  std::map<int, Device> devices_;  // by SDL's instance id
  bool started_ = false;
};

}  // namespace tarvolo
