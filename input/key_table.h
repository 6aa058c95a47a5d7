// SPDX-License-Identifier: MIT
#pragma once
// Every key the program acts on, in one table: the design's six flight keys and the
// program's own (mute, full screen, pause, restart, quit ...). Plain C++: the window turns
// a key event into a virtual-key code and a shift state (input/key_codes.h) and asks here
// what it means.

#include <cstdint>
#include <optional>
#include <span>

namespace tarvolo {

/// What a key does.
enum class Action : std::uint8_t {
  // The design's flight keys: each raises its design key code for the flight controls.
  BankTurnLeft,   // Left, 37
  BankTurnRight,  // Right, 39
  NoseDown,       // Up, 38
  NoseUp,         // Down, 40
  MoreThrust,     // Home, 36
  LessThrust,     // End, 35
  // The program's own: each acts once a press, never at a repeat.
  Mute,        // M
  FullScreen,  // F11
  Pause,       // P, and the Pause key
  Restart,     // R
  Quit,        // Ctrl+Q
};

/// One row of the table: a key (virtual-key code with the shift state it needs) and the
/// action it raises.
struct KeyBinding {
  Action action;
  std::int16_t keyCode;
  /// The shift state the key needs (2 Ctrl for Ctrl+Q); 0: any shift state.
  std::int16_t shift = 0;
};

/// The default table, the design's keys first.
std::span<const KeyBinding> defaultKeyTable();

/// For a flight action, the design key code the flight controls receive; none for the
/// program's own actions.
std::optional<std::int16_t> designKeyCode(Action action);

/// The action a key down of `keyCode` with `shift` raises in `table`; none for a key the
/// program does not act on.
std::optional<Action> actionFor(std::span<const KeyBinding> table, std::int16_t keyCode,
                                std::int16_t shift);

/// A person's name for the action ("Bank and turn left", "Pause" ...).
const char* actionName(Action action);

}  // namespace tarvolo
