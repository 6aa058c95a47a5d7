// SPDX-License-Identifier: MIT
#pragma once
// Gamepads and joysticks as the flight keys and the program's actions: which key each
// control holds through the player's bindings (input/bindings.h), and the key events that
// follow when controls move, repeat or go away. Plain C++, no SDL and no window:
// input/gamepad.cpp reads the devices and feeds their controls in here.

#include "input/bindings.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tarvolo {

/// The axes read, in SDL's ranges: a stick -32768 to 32767 (negative is left, or forward),
/// a trigger 0 (at rest) to 32767 (pulled fully). StickX and StickY are the left stick.
enum class PadAxis { StickX, StickY, LeftTrigger, RightTrigger, RightStickX, RightStickY };
inline constexpr int kPadAxes = 6;

/// The buttons read.
enum class PadButton {
  DpadLeft,
  DpadRight,
  DpadUp,
  DpadDown,
  LeftShoulder,
  RightShoulder,
  South,
  East,
  West,
  North,
  Back,
  Guide,
  Start,
  LeftStickPress,
  RightStickPress,
};
inline constexpr int kPadButtons = 15;

/// The control a plain joystick's axis stands for: its first two axes are the stick;
/// none for the others.
std::optional<PadAxis> joystickAxis(int index);
/// The control a plain joystick's button stands for: its first button is the right
/// shoulder (Home), its second the left one (End); none for the others.
std::optional<PadButton> joystickButton(int index);

/// A key event as the canvas raises it: KeyDown (pressed) or KeyUp of a virtual-key code.
struct PadKeyEvent {
  std::int16_t keyCode = 0;
  bool pressed = false;
  bool operator==(const PadKeyEvent&) const = default;
};

/// Times of pad events, milliseconds on one steady clock.
using PadTime = std::chrono::milliseconds;

/// How a held key repeats: first after `delay`, then every `interval`; not at all when
/// `enabled` is false.
struct KeyRepeat {
  bool enabled = true;
  std::chrono::milliseconds delay{660};
  std::chrono::milliseconds interval{40};
};

/// The pads' controls as held keys and actions. An input (input/bindings.h) is active
/// while any pad's control makes it so: a stick's direction past its dead zone (after the
/// axis is turned round, where it is), a trigger past half its travel, a button held. A
/// flight key is held while any input bound to its action is active: with the default
/// bindings Left and Right for the stick's x past half its travel or the D-pad, Up for the
/// stick forward past half or D-pad up, Down for it back, Home for the right trigger past
/// half or the right shoulder, End for the left ones. A key that comes to be held raises
/// KeyDown and one that no longer is KeyUp (the releases of one change before its presses);
/// Home and End repeat KeyDown while held, as the keyboard repeats a held key. The other
/// actions and the pad's commands are raised once as an input bound to them becomes
/// active, never repeated.
class PadKeys {
 public:
  /// The flight keys a pad can hold: Left, Right, Up, Down, Home and End.
  static constexpr std::size_t kKeyCount = 6;

  explicit PadKeys(KeyRepeat repeat = {}, PadSettings settings = {})
      : repeat_(repeat), settings_(std::move(settings)) {}

  /// Reads the controls with `settings` from time `at` on: keys held before and no longer
  /// are released, and newly held ones pressed.
  void setSettings(PadSettings settings, PadTime at);
  const PadSettings& settings() const { return settings_; }

  /// Pad `device` reports `axis` at `value` (SDL's range), at time `at`.
  void setAxis(int device, PadAxis axis, std::int16_t value, PadTime at);
  /// Pad `device` reports `button` down or up, at time `at`.
  void setButton(int device, PadButton button, bool down, PadTime at);
  /// Pad `device` is gone: every key that only it held is released.
  void remove(int device, PadTime at);
  /// Raises the repeats of Home and End that are due by `now`.
  void advance(PadTime now);

  /// The key events raised since the last call, in order.
  std::vector<PadKeyEvent> take();
  /// The actions other than the flight keys', and the pad's commands, raised since the last
  /// call, in order.
  std::vector<PadTarget> takeCommands();
  /// The inputs that became active since the last call, bound or not, in order (for the
  /// controls dialog, which binds the next one).
  std::vector<PadInput> takeInputs();

  /// Where `stick` of the pad that moved a stick last stands: x and y from -1 (left,
  /// forward) to 1, turned round where an axis is inverted; 0, 0 with no pad.
  std::array<double, 2> stickPosition(Stick stick) const;

 private:
  struct Controls {
    std::int16_t axes[kPadAxes] = {};
    bool buttons[kPadButtons] = {};
  };
  /// Which of the flight keys are held, in the order of `kFlightActions` (pad_keys.cpp).
  struct Held {
    bool keys[kKeyCount] = {};
  };
  using Active = std::array<bool, kPadInputCount>;

  /// The inputs active now, on any pad.
  Active active() const;
  Held held(const Active& active) const;
  /// Raises the events that lead from the keys held before to those held now.
  void changed(PadTime at);

  KeyRepeat repeat_;
  PadSettings settings_;
  std::map<int, Controls> devices_;
  std::optional<int> lastStickDevice_;
  Active active_{};
  Held held_;
  PadTime nextRepeat_[kKeyCount] = {};
  PadTime latest_{0};
  std::vector<PadKeyEvent> events_;
  std::vector<PadTarget> commands_;
  std::vector<PadInput> inputs_;
};

}  // namespace tarvolo
