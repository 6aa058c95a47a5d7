// SPDX-License-Identifier: MIT
#pragma once
// Which physical key or pad input raises which action: the player's bindings, beside the
// one key table (input/key_table.h), with their names as a person reads and writes them in
// the settings file ("Ctrl+Q", "left_stick_left"). Plain C++.

#include "input/key_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvolo {

/// Every action of the key table, in the table's order (the rows of the controls dialog).
std::span<const Action> allActions();
/// The action's key in the settings file ("bank_turn_left", "quit").
std::string_view actionSettingName(Action action);

/// A physical key: a virtual-key code and the shift state it needs (0: any).
struct Chord {
  std::int16_t keyCode = 0;
  std::int16_t shift = 0;
  bool operator==(const Chord&) const = default;
};

/// A person's name for a key, the one spelling of the settings file, the controls dialog and
/// the help text: "Left", "F11", "Q" with its shift state before it ("Ctrl+Q",
/// "Ctrl+Alt+Shift+X"); a code without a name is "Key250". Reads back with parseChord.
std::string chordName(Chord chord);
/// The key `text` names, as chordName writes it (the case of letters and names does not
/// matter); none for a text that names no key.
std::optional<Chord> parseChord(std::string_view text);

/// The keyboard's bindings: the key table's rows, an action with any number of keys.
using KeyBindings = std::vector<KeyBinding>;
/// Whether two tables bind the same keys to each action, in the same order.
bool sameBindings(const KeyBindings& a, const KeyBindings& b);
/// The default key table as bindings.
KeyBindings defaultKeyBindings();
/// The keys bound to `action`, in the table's order.
std::vector<Chord> keysOf(const KeyBindings& bindings, Action action);
/// Binds `key` to `action` alone: the action's other keys go to the action `key` was
/// bound to, if any (a swap, so that no action silently loses its last key). Returns that
/// other action.
std::optional<Action> bindKey(KeyBindings& bindings, Action action, Chord key);

/// The pad inputs that can be bound: a stick pushed one way past its dead zone, a trigger
/// past half its travel, a button.
enum class PadInput : std::uint8_t {
  LeftStickLeft,
  LeftStickRight,
  LeftStickUp,
  LeftStickDown,
  RightStickLeft,
  RightStickRight,
  RightStickUp,
  RightStickDown,
  DpadLeft,
  DpadRight,
  DpadUp,
  DpadDown,
  LeftTrigger,
  RightTrigger,
  LeftShoulder,
  RightShoulder,
  South,  // A on an Xbox pad, cross on a PlayStation one
  East,   // B, circle
  West,   // X, square
  North,  // Y, triangle
  Back,
  Guide,
  Start,
  LeftStickPress,
  RightStickPress,
};
inline constexpr std::size_t kPadInputCount = 25;

/// The input's name in the settings file ("left_stick_left", "south").
std::string_view padInputSettingName(PadInput input);
/// The input as the controls dialog shows it ("Left stick left", "A (south)").
std::string_view padInputName(PadInput input);
/// The input called `name` in the settings file (any case); none for another name.
std::optional<PadInput> parsePadInput(std::string_view name);

/// What only a pad does, beside the key table's actions: the help window opened and closed,
/// and the OK of the start-up box and of the help window.
enum class PadCommand : std::uint8_t { Help, Ok };
inline constexpr std::array kPadCommands{PadCommand::Help, PadCommand::Ok};
/// The command's key in the settings file ("help", "ok").
std::string_view padCommandSettingName(PadCommand command);
/// A person's name for the command.
const char* padCommandName(PadCommand command);

/// What a pad input raises.
using PadTarget = std::variant<Action, PadCommand>;

/// One pad binding: `input` raises `target`.
struct PadBinding {
  PadInput input;
  PadTarget target;
  bool operator==(const PadBinding&) const = default;
};
/// The pad's bindings; an input raises at most one target, a target has any number.
using PadBindings = std::vector<PadBinding>;
/// Today's mapping (the stick past half, the D-pad, the triggers and the shoulders fly),
/// and beside it: South is OK, Back the help window, Start pause, North restart, Guide quit.
PadBindings defaultPadBindings();
/// The inputs bound to `target`, in the table's order.
std::vector<PadInput> inputsOf(const PadBindings& bindings, const PadTarget& target);
/// The target `input` raises; none when unbound.
std::optional<PadTarget> targetOf(const PadBindings& bindings, PadInput input);
/// Binds `input` to `target` alone, swapping as bindKey does. Returns the other target.
std::optional<PadTarget> bindPadInput(PadBindings& bindings, const PadTarget& target,
                                      PadInput input);

/// The two sticks, for their dead zones.
enum class Stick : std::uint8_t { Left, Right };
/// The stick axes that can be inverted.
enum class StickAxis : std::uint8_t { LeftX, LeftY, RightX, RightY };

/// The smallest and largest dead zone, as a fraction of a stick's travel from rest.
inline constexpr double kMinDeadZone = 0.05;
inline constexpr double kMaxDeadZone = 0.95;

/// How the pad's controls are read: the bindings, each stick's dead zone (the fraction of
/// its travel it must pass before a direction counts as held; half by default) and which
/// axes are turned round.
struct PadSettings {
  PadBindings bindings = defaultPadBindings();
  std::array<double, 2> deadZone{0.5, 0.5};  // by Stick
  std::array<bool, 4> inverted{};            // by StickAxis
  /// The same dead zones and inverted axes, and the same inputs bound to each target.
  bool operator==(const PadSettings& other) const;
};

}  // namespace tarvolo
