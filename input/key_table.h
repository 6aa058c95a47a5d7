// SPDX-License-Identifier: MIT
#pragma once
// Every key the program acts on, in one table: the design's six flight keys and the
// program's own (mute, full screen, pause, restart, quit). Plain C++: the window turns a
// key event into a virtual-key code and a shift state (input/key_codes.h) and asks here
// what it means.

#include <cstdint>
#include <optional>
#include <span>

namespace tarvolo {

namespace keys {

/// The virtual-key codes of the keys in the table, as the canvas's KeyDown and KeyUp report
/// them: the design's flight keys first.
inline constexpr std::int16_t kEnd = 35;
inline constexpr std::int16_t kHome = 36;
inline constexpr std::int16_t kLeft = 37;
inline constexpr std::int16_t kUp = 38;
inline constexpr std::int16_t kRight = 39;
inline constexpr std::int16_t kDown = 40;
inline constexpr std::int16_t kPause = 19;
inline constexpr std::int16_t kM = 77;
inline constexpr std::int16_t kP = 80;
inline constexpr std::int16_t kQ = 81;
inline constexpr std::int16_t kR = 82;
inline constexpr std::int16_t kF11 = 122;

/// Shift-state bits of a key event: added together.
inline constexpr std::int16_t kShiftBit = 1;
inline constexpr std::int16_t kCtrlBit = 2;
inline constexpr std::int16_t kAltBit = 4;

}  // namespace keys

/// What a key does.
enum class Action : std::uint8_t {
  // The design's flight keys: each raises its design key code for the flight controls, at
  // every KeyDown, the repeats of a held key too.
  BankTurnLeft,   // Left, 37
  BankTurnRight,  // Right, 39
  NoseDown,       // Up, 38
  NoseUp,         // Down, 40
  MoreThrust,     // Home, 36
  LessThrust,     // End, 35
  // The program's own: each acts once a press (the canvas's KeyPressed), never at a repeat.
  Mute,        // M
  FullScreen,  // F11
  Pause,       // P, and the Pause key: pauses, or goes on when paused
  Restart,     // R
  Quit,        // Ctrl+Q
};

/// One row of the table: a key (virtual-key code with the shift state it needs) and the
/// action it raises.
struct KeyBinding {
  Action action;
  std::int16_t keyCode;
  /// The shift bits the key needs held (keys::kCtrlBit for Ctrl+Q); others may be held too.
  std::int16_t shift = 0;
  bool operator==(const KeyBinding&) const = default;
};

/// The default table, the design's keys first, in the order of the design's key handler.
std::span<const KeyBinding> defaultKeyTable();

/// For a flight action, the design key code the flight controls receive; none for the
/// program's own actions.
std::optional<std::int16_t> designKeyCode(Action action);

/// True for the program's own actions, which act once a press and never at a repeat; false
/// for the flight keys, which act at every KeyDown.
bool actsOncePerPress(Action action);

/// The action a key down of `keyCode` with `shift` raises in `table` (the first row that
/// matches); none for a key the program does not act on.
std::optional<Action> actionFor(std::span<const KeyBinding> table, std::int16_t keyCode,
                                std::int16_t shift);

/// The key code the design's key handlers receive for a key of `keyCode` with `shift`: the
/// design code of the flight action it raises; a key that raises none keeps its own code,
/// unless that is a design flight key's code taken away from it in `table`, which becomes
/// 0, a key the flight controls ignore. With the default table every key keeps its code.
std::int16_t flightKeyCode(std::span<const KeyBinding> table, std::int16_t keyCode,
                           std::int16_t shift);

/// A person's name for the action ("Bank and turn left", "Pause" ...).
const char* actionName(Action action);

}  // namespace tarvolo
