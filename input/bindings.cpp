// SPDX-License-Identifier: MIT
#include "input/bindings.h"

#include "base/read_number.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace tarvolo {

namespace {

// Turns key chords and pad inputs into setting names and back, and edits the tables that bind them
// to actions. Text for a key goes through parseChord, which takes off the modifiers and leaves the
// rest to parseKeyCode; chordName and keyCodeName go the other way. Bindings are plain lists of
// rows owned by the caller, and bindKey and bindPadInput both change them through bindAlone, which
// swaps inputs between two targets. The comparisons of whole tables walk kActions, so the rows of
// an action left out of it would count only towards the table's size.
constexpr Action kActions[] = {
    Action::BankTurnLeft, Action::BankTurnRight, Action::NoseDown, Action::NoseUp,
    Action::MoreThrust,   Action::LessThrust,    Action::Mute,     Action::FullScreen,
    Action::Pause,        Action::Restart,       Action::Quit,
};

struct ActionName {
  Action action;
  std::string_view name;
};
// Needs a row for each action: actionSettingName uses the row it finds without checking that there
// is one.
constexpr ActionName kActionNames[] = {
    {Action::BankTurnLeft, "bank_turn_left"},
    {Action::BankTurnRight, "bank_turn_right"},
    {Action::NoseDown, "nose_down"},
    {Action::NoseUp, "nose_up"},
    {Action::MoreThrust, "more_thrust"},
    {Action::LessThrust, "less_thrust"},
    {Action::Mute, "mute"},
    {Action::FullScreen, "full_screen"},
    {Action::Pause, "pause"},
    {Action::Restart, "restart"},
    {Action::Quit, "quit"},
};

// The table is searched both ways, by code when naming a key and by name when parsing, so neither
// a code nor a name may appear twice. Names hold no '+', because parseChord splits at that
// character; hence KeypadPlus.
struct KeyName {
  std::int16_t code;
  std::string_view name;
};
// Keys whose name is not the character they carry (letters and digits are theirs).
constexpr KeyName kKeyNames[] = {
    {8, "Backspace"},
    {9, "Tab"},
    {12, "Clear"},
    {13, "Return"},
    {16, "Shift"},
    {17, "Ctrl"},
    {18, "Alt"},
    {19, "Pause"},
    {20, "CapsLock"},
    {27, "Escape"},
    {32, "Space"},
    {33, "PageUp"},
    {34, "PageDown"},
    {35, "End"},
    {36, "Home"},
    {37, "Left"},
    {38, "Up"},
    {39, "Right"},
    {40, "Down"},
    {41, "Select"},
    {42, "Printer"},
    {43, "Execute"},
    {44, "Print"},
    {45, "Insert"},
    {46, "Delete"},
    {47, "Help"},
    {91, "Meta"},
    {92, "RightMeta"},
    {93, "Menu"},
    {95, "Sleep"},
    {106, "KeypadMultiply"},
    {107, "KeypadPlus"},
    {109, "KeypadMinus"},
    {110, "KeypadDecimal"},
    {111, "KeypadDivide"},
    {144, "NumLock"},
    {145, "ScrollLock"},
    {186, "Semicolon"},
    {187, "Equal"},
    {188, "Comma"},
    {189, "Minus"},
    {190, "Period"},
    {191, "Slash"},
    {192, "Grave"},
    {219, "BracketLeft"},
    {220, "Backslash"},
    {221, "BracketRight"},
    {222, "Apostrophe"},
};

struct Modifier {
  std::int16_t bit;
  std::string_view name;
};
// The order here is the order in which chordName writes the modifiers; parseChord takes them in
// any order.
constexpr Modifier kModifiers[] = {
    {keys::kCtrlBit, "Ctrl"}, {keys::kAltBit, "Alt"}, {keys::kShiftBit, "Shift"}};

// Keypad digits take the ten codes 96 to 105, and the 24 function keys take 112 to 135. The two
// ranges do not overlap the codes in kKeyNames, so the order of the tests in keyCodeName does not
// change a name.
constexpr std::int16_t kFirstKeypadDigit = 96;
constexpr std::int16_t kFirstFunctionKey = 112;
constexpr int kFunctionKeys = 24;
constexpr std::int16_t kLargestCode = 255;

// Compares without regard to case; texts of different length are unequal. The characters are taken
// as unsigned because std::tolower is undefined for negative values other than EOF.
bool sameText(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Drops spaces and tabs at both ends, but not line ends. The result is a view into the caller's
// text and lives no longer than that text; a text of blanks alone comes back empty.
std::string_view trimmed(std::string_view text) {
  const auto blank = [](unsigned char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

std::string keyCodeName(std::int16_t code) {
  if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) {
    return std::string(1, static_cast<char>(code));
  }
  if (code >= kFirstKeypadDigit && code < kFirstKeypadDigit + 10) {
    return "Keypad" + std::to_string(code - kFirstKeypadDigit);
  }
  if (code >= kFirstFunctionKey && code < kFirstFunctionKey + kFunctionKeys) {
    return "F" + std::to_string(code - kFirstFunctionKey + 1);
  }
  if (const auto* found = std::ranges::find(kKeyNames, code, &KeyName::code);
      found != std::end(kKeyNames)) {
    return std::string(found->name);
  }
  // A code without a name is still written in a form that parseKeyCode reads for 1 to 255: 200
  // becomes "Key200".
  return "Key" + std::to_string(code);
}

// Tries the forms from the most particular to the most general: a single letter or digit, a
// numbered key, then the table of names. Empty text matches none of them and gives nullopt.
std::optional<std::int16_t> parseKeyCode(std::string_view text) {
  // Must come before the numbered forms, so that "f" alone is the letter key, code 70. Other
  // single characters fall through and find no name.
  if (text.size() == 1) {
    const auto c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(text[0])));
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
      return static_cast<std::int16_t>(c);
    }
  }
  // Asks for at least one character after the prefix, so a bare "Key" or "Keypad" is not a number.
  // A nullopt only ends this attempt: "KeypadPlus" goes on to the table.
  const auto numbered = [&](std::string_view prefix, int low, int high) -> std::optional<int> {
    if (text.size() > prefix.size() && sameText(text.substr(0, prefix.size()), prefix)) {
      return readNumber(text.substr(prefix.size()), low, high);
    }
    return std::nullopt;
  };
  if (const auto digit = numbered("Keypad", 0, 9)) {
    return static_cast<std::int16_t>(kFirstKeypadDigit + *digit);
  }
  if (const auto function = numbered("F", 1, kFunctionKeys)) {
    // Function keys count from 1, hence the 1 taken off: "F5" gives 112 + 5 - 1 = 116.
    return static_cast<std::int16_t>(kFirstFunctionKey + *function - 1);
  }
  if (const auto code = numbered("Key", 1, kLargestCode)) {
    return static_cast<std::int16_t>(*code);
  }
  for (const KeyName& key : kKeyNames) {
    if (sameText(key.name, text)) {
      return key.code;
    }
  }
  return std::nullopt;
}

// `setting` is the text parsePadInput accepts; `shown` is for display and is not parsed.
struct PadInputName {
  PadInput input;
  std::string_view setting;
  std::string_view shown;
};
constexpr PadInputName kPadInputNames[] = {
    {PadInput::LeftStickLeft, "left_stick_left", "Left stick left"},
    {PadInput::LeftStickRight, "left_stick_right", "Left stick right"},
    {PadInput::LeftStickUp, "left_stick_up", "Left stick forward"},
    {PadInput::LeftStickDown, "left_stick_down", "Left stick back"},
    {PadInput::RightStickLeft, "right_stick_left", "Right stick left"},
    {PadInput::RightStickRight, "right_stick_right", "Right stick right"},
    {PadInput::RightStickUp, "right_stick_up", "Right stick forward"},
    {PadInput::RightStickDown, "right_stick_down", "Right stick back"},
    {PadInput::DpadLeft, "dpad_left", "D-pad left"},
    {PadInput::DpadRight, "dpad_right", "D-pad right"},
    {PadInput::DpadUp, "dpad_up", "D-pad up"},
    {PadInput::DpadDown, "dpad_down", "D-pad down"},
    {PadInput::LeftTrigger, "left_trigger", "Left trigger"},
    {PadInput::RightTrigger, "right_trigger", "Right trigger"},
    {PadInput::LeftShoulder, "left_shoulder", "Left shoulder"},
    {PadInput::RightShoulder, "right_shoulder", "Right shoulder"},
    {PadInput::South, "south", "A (south)"},
    {PadInput::East, "east", "B (east)"},
    {PadInput::West, "west", "X (west)"},
    {PadInput::North, "north", "Y (north)"},
    {PadInput::Back, "back", "Back"},
    {PadInput::Guide, "guide", "Guide"},
    {PadInput::Start, "start", "Start"},
    {PadInput::LeftStickPress, "left_stick_press", "Left stick press"},
    {PadInput::RightStickPress, "right_stick_press", "Right stick press"},
};
// Checks the number of rows only. Their order must also follow the numeric values of PadInput,
// since padInputRow uses the value as an index.
static_assert(std::size(kPadInputNames) == kPadInputCount);

const PadInputName& padInputRow(PadInput input) {
  return kPadInputNames[static_cast<std::size_t>(input)];
}

/// Binds `input` to `target` alone in a table of rows with `.*inputMember` and
/// `.*targetMember`; the target's other inputs go to the target that held `input`.
template <class Row, class Input, class Target>
std::optional<Target> bindAlone(std::vector<Row>& rows, const Target& target, const Input& input,
                                Input (*inputOf)(const Row&), Target (*targetOf)(const Row&),
                                Row (*make)(const Target&, const Input&)) {
  // The target that loses `input`; it stays empty when the input was free or already belonged to
  // `target`. In that case the target's former inputs are dropped rather than moved.
  std::optional<Target> other;
  // Copied before the erase below, which removes these rows.
  std::vector<Input> before;
  for (const Row& row : rows) {
    if (inputOf(row) == input && !(targetOf(row) == target)) {
      other = targetOf(row);
    }
    if (targetOf(row) == target && !(inputOf(row) == input)) {
      before.push_back(inputOf(row));
    }
  }
  // The new binding takes the place of the target's first row, so the table keeps its order.
  const auto first =
      std::ranges::find_if(rows, [&](const Row& row) { return targetOf(row) == target; });
  // Kept as an index, because erasing invalidates iterators. For a target without rows it is the
  // old size of the table.
  const auto at = first - rows.begin();
  // `target` and `input` are references still read here and afterwards, so they must not refer to
  // elements of `rows`.
  std::erase_if(rows,
                [&](const Row& row) { return targetOf(row) == target || inputOf(row) == input; });
  // The erase may have left fewer rows than `at`, so the place is held to the end of the table.
  const auto place = std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(rows.size()));
  rows.insert(rows.begin() + place, make(target, input));
  if (other) {
    // With the default pad table, binding South to Pause takes it from Ok: Pause's row 12 becomes
    // South, and Start, which Pause held, is appended as Ok's input. A target that had no inputs
    // has nothing to give, so the other one just loses its input.
    for (const Input& moved : before) {
      rows.push_back(make(*other, moved));
    }
  }
  return other;
}

}  // namespace

std::span<const Action> allActions() { return kActions; }

std::string_view actionSettingName(Action action) {
  return std::ranges::find(kActionNames, action, &ActionName::action)->name;
}

// Writes modifiers in table order, then the key: Ctrl and Shift with code 116 give
// "Ctrl+Shift+F5". Bits outside kModifiers are left out of the name.
std::string chordName(Chord chord) {
  std::string name;
  for (const Modifier& modifier : kModifiers) {
    if ((chord.shift & modifier.bit) != 0) {
      name += std::string(modifier.name) + "+";
    }
  }
  return name + keyCodeName(chord.keyCode);
}

// Reads "ctrl + shift+f5" as the Ctrl and Shift bits with code 116. A modifier's name without '+'
// is taken as the key itself, so "Ctrl" alone is code 17, while "Ctrl+" leaves no key and fails.
std::optional<Chord> parseChord(std::string_view text) {
  text = trimmed(text);
  Chord chord;
  // The modifiers come first, each ended by '+'; the key's name has no '+'.
  for (std::size_t plus = text.find('+'); plus != std::string_view::npos; plus = text.find('+')) {
    const std::string_view name = trimmed(text.substr(0, plus));
    const auto* modifier =
        std::ranges::find_if(kModifiers, [&](const Modifier& m) { return sameText(m.name, name); });
    // Refuses an unknown or empty modifier, as in "+A", and one given twice, as in "Ctrl+Ctrl+A".
    if (modifier == std::end(kModifiers) || (chord.shift & modifier->bit) != 0) {
      return std::nullopt;
    }
    chord.shift = static_cast<std::int16_t>(chord.shift | modifier->bit);
    text = trimmed(text.substr(plus + 1));
  }
  const auto code = parseKeyCode(text);
  if (!code) {
    return std::nullopt;
  }
  chord.keyCode = *code;
  return chord;
}

// The order of keys within one action counts, but how the rows of different actions are
// interleaved does not.
bool sameBindings(const KeyBindings& a, const KeyBindings& b) {
  return a.size() == b.size() && std::ranges::all_of(kActions, [&](Action action) {
           return keysOf(a, action) == keysOf(b, action);
         });
}

KeyBindings defaultKeyBindings() {
  const auto table = defaultKeyTable();
  return {table.begin(), table.end()};
}

// Keeps the order of the table; an action without keys gives an empty list.
std::vector<Chord> keysOf(const KeyBindings& bindings, Action action) {
  std::vector<Chord> keys;
  for (const KeyBinding& row : bindings) {
    if (row.action == action) {
      keys.push_back({row.keyCode, row.shift});
    }
  }
  return keys;
}

// Returns the action that held `key` before, even if it got no key in exchange, and nullopt when
// no other action held it.
std::optional<Action> bindKey(KeyBindings& bindings, Action action, Chord key) {
  // The template arguments are written out because they cannot be deduced from lambdas; once they
  // are known, the lambdas convert to the function pointers.
  return bindAlone<KeyBinding, Chord, Action>(
      bindings, action, key, [](const KeyBinding& row) { return Chord{row.keyCode, row.shift}; },
      [](const KeyBinding& row) { return row.action; },
      [](const Action& a, const Chord& k) { return KeyBinding{a, k.keyCode, k.shift}; });
}

std::string_view padInputSettingName(PadInput input) { return padInputRow(input).setting; }

std::string_view padInputName(PadInput input) { return padInputRow(input).shown; }

std::optional<PadInput> parsePadInput(std::string_view name) {
  name = trimmed(name);
  for (const PadInputName& row : kPadInputNames) {
    if (sameText(row.setting, name)) {
      return row.input;
    }
  }
  return std::nullopt;
}

std::string_view padCommandSettingName(PadCommand command) {
  return command == PadCommand::Help ? "help" : "ok";
}

const char* padCommandName(PadCommand command) {
  return command == PadCommand::Help ? "Help window (open and close)"
                                     : "OK (start-up box, help window)";
}

// Compares inputs target by target, since rebinding can move rows. Binding South to Pause and then
// back to Ok restores the default bindings but leaves Pause's row last, and the settings still
// compare equal.
bool PadSettings::operator==(const PadSettings& other) const {
  const auto sameInputs = [&](const PadTarget& target) {
    return inputsOf(bindings, target) == inputsOf(other.bindings, target);
  };
  return deadZone == other.deadZone && inverted == other.inverted &&
         bindings.size() == other.bindings.size() &&
         std::ranges::all_of(kActions, [&](Action a) { return sameInputs(a); }) &&
         std::ranges::all_of(kPadCommands, [&](PadCommand c) { return sameInputs(c); });
}

// Several rows may share a target, but an input appears once. Rows of one target stand in the
// order inputsOf returns them.
PadBindings defaultPadBindings() {
  using enum PadInput;
  return {
      {LeftStickLeft, Action::BankTurnLeft},
      {DpadLeft, Action::BankTurnLeft},
      {LeftStickRight, Action::BankTurnRight},
      {DpadRight, Action::BankTurnRight},
      // Forward is negative on SDL's sticks; forward lowers the nose, as Up does.
      {LeftStickUp, Action::NoseDown},
      {DpadUp, Action::NoseDown},
      {LeftStickDown, Action::NoseUp},
      {DpadDown, Action::NoseUp},
      {RightTrigger, Action::MoreThrust},
      {RightShoulder, Action::MoreThrust},
      {LeftTrigger, Action::LessThrust},
      {LeftShoulder, Action::LessThrust},
      {Start, Action::Pause},
      {North, Action::Restart},
      {Guide, Action::Quit},
      {Back, PadCommand::Help},
      {South, PadCommand::Ok},
  };
}

std::vector<PadInput> inputsOf(const PadBindings& bindings, const PadTarget& target) {
  std::vector<PadInput> inputs;
  for (const PadBinding& row : bindings) {
    if (row.target == target) {
      inputs.push_back(row.input);
    }
  }
  return inputs;
}

// Takes the first row with the input. Rebinding keeps that unambiguous, because bindAlone erases
// all rows of an input before adding its new one.
std::optional<PadTarget> targetOf(const PadBindings& bindings, PadInput input) {
  const auto found = std::ranges::find(bindings, input, &PadBinding::input);
  if (found == bindings.end()) {
    return std::nullopt;
  }
  return found->target;
}

// Actions and pad commands share one table, so an input can be swapped between the two kinds.
// `target` must not refer into `bindings`, whose rows are erased while it is still in use.
std::optional<PadTarget> bindPadInput(PadBindings& bindings, const PadTarget& target,
                                      PadInput input) {
  return bindAlone<PadBinding, PadInput, PadTarget>(
      bindings, target, input, [](const PadBinding& row) { return row.input; },
      [](const PadBinding& row) { return row.target; },
      [](const PadTarget& t, const PadInput& i) { return PadBinding{i, t}; });
}

}  // namespace tarvolo
