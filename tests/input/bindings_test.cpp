// SPDX-License-Identifier: MIT
#include "input/bindings.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvolo {

namespace {

// Checks that names of keys and pad inputs read back to what they came from, and that rebinding
// swaps instead of dropping. The swap tests pass one table through several bind calls, so each
// expectation rests on the calls before it. A bind call changes the table it is given and returns
// who held the key or input before, or nothing where it was free or already the action's own.
constexpr std::int16_t kLeft = 37;

TEST(KeyChord, NamesReadBack) {
  struct Row {
    Chord chord;
    const char* name;
  };
  // The second number of a chord adds 1 for Shift, 2 for Ctrl and 4 for Alt, so {'A', 7} holds all
  // three, named in the order Ctrl, Alt, Shift.
  const Row rows[] = {
      {{37, 0}, "Left"},
      {{81, 2}, "Ctrl+Q"},
      {{122, 0}, "F11"},
      {{112, 0}, "F1"},
      {{135, 0}, "F24"},
      {{96, 0}, "Keypad0"},
      {{105, 4}, "Alt+Keypad9"},
      {{186, 0}, "Semicolon"},
      {{250, 0}, "Key250"},
      {{'A', 7}, "Ctrl+Alt+Shift+A"},
      {{'0', 1}, "Shift+0"},
      {{19, 0}, "Pause"},
      {{32, 0}, "Space"},
      {{36, 0}, "Home"},
      {{35, 0}, "End"},
      {{80, 0}, "P"},
      {{48, 0}, "0"},
      {{33, 0}, "PageUp"},
      {{1, 0}, "Key1"},
      {{34, 0}, "PageDown"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(chordName(row.chord), row.name);
    EXPECT_EQ(parseChord(row.name), row.chord);
  }
  // The 255 codes with 8 shift sums each make 2040 chords that have to survive the round trip; a
  // code without a name of its own, such as 250, does so as Key250.
  for (int code = 1; code <= 255; ++code) {
    for (int shift = 0; shift < 8; ++shift) {
      const Chord chord{static_cast<std::int16_t>(code), static_cast<std::int16_t>(shift)};
      ASSERT_EQ(parseChord(chordName(chord)), chord) << chordName(chord);
    }
  }
  // Reading ignores case, blanks around the parts and the order of the modifiers: Shift 1 and Ctrl
  // 2 add up to 3.
  EXPECT_EQ(parseChord(" shift + ctrl + q "), (Chord{81, 3}));
  EXPECT_EQ(parseChord("home"), (Chord{36, 0}));
  for (const char* bad :
       {"", "Ctrl+", "+", "AB", "F0", "Key", "Key-1", "Keypad10", "Shift+Shift+A"}) {
    EXPECT_EQ(parseChord(bad), std::nullopt) << bad;
  }
}

TEST(Bindings, ATakenKeyIsSwappedNotLost) {
  KeyBindings keys = defaultKeyBindings();
  EXPECT_EQ(bindKey(keys, Action::Quit, {kLeft, 0}), Action::BankTurnLeft);
  EXPECT_EQ(keysOf(keys, Action::Quit), (std::vector<Chord>{{kLeft, 0}}));
  EXPECT_EQ(keysOf(keys, Action::BankTurnLeft), (std::vector<Chord>{{81, 2}}));
  // Pause's two keys go to Restart, whose R Pause takes.
  EXPECT_EQ(bindKey(keys, Action::Pause, {'R', 0}), Action::Restart);
  EXPECT_EQ(keysOf(keys, Action::Pause), (std::vector<Chord>{{'R', 0}}));
  EXPECT_EQ(keysOf(keys, Action::Restart), (std::vector<Chord>{{'P', 0}, {19, 0}}));
  // A free key: the action's old key is let go.
  EXPECT_EQ(bindKey(keys, Action::Mute, {'N', 0}), std::nullopt);
  EXPECT_EQ(keysOf(keys, Action::Mute), (std::vector<Chord>{{'N', 0}}));
  EXPECT_EQ(actionFor(keys, 'M', 0), std::nullopt);
  // Its own key again: nothing else moves.
  const KeyBindings before = keys;
  EXPECT_EQ(bindKey(keys, Action::Mute, {'N', 0}), std::nullopt);
  EXPECT_TRUE(sameBindings(keys, before));
  // Every key stays bound once.
  EXPECT_EQ(keys.size(), defaultKeyBindings().size());
}

TEST(Bindings, ATakenPadInputIsSwappedNotLost) {
  PadBindings pad = defaultPadBindings();
  EXPECT_EQ(bindPadInput(pad, PadCommand::Ok, PadInput::Start), PadTarget{Action::Pause});
  EXPECT_EQ(inputsOf(pad, PadCommand::Ok), std::vector<PadInput>{PadInput::Start});
  EXPECT_EQ(inputsOf(pad, Action::Pause), std::vector<PadInput>{PadInput::South});
  // BankTurnLeft gives up both its inputs for the one it takes, so LessThrust ends with three: its
  // trigger and the two handed over.
  EXPECT_EQ(bindPadInput(pad, Action::BankTurnLeft, PadInput::LeftShoulder),
            PadTarget{Action::LessThrust});
  EXPECT_EQ(
      inputsOf(pad, Action::LessThrust),
      (std::vector<PadInput>{PadInput::LeftTrigger, PadInput::LeftStickLeft, PadInput::DpadLeft}));
  EXPECT_EQ(pad.size(), defaultPadBindings().size());
}

TEST(Bindings, TheDefaultPadBindingsAreTodaysMappingAndThePadsOwnButtons) {
  const PadBindings pad = defaultPadBindings();
  using enum PadInput;
  struct Row {
    PadTarget target;
    std::vector<PadInput> inputs;
  };
  const Row rows[] = {
      {Action::BankTurnLeft, {LeftStickLeft, DpadLeft}},
      {Action::BankTurnRight, {LeftStickRight, DpadRight}},
      {Action::NoseDown, {LeftStickUp, DpadUp}},
      {Action::NoseUp, {LeftStickDown, DpadDown}},
      {Action::MoreThrust, {RightTrigger, RightShoulder}},
      {Action::LessThrust, {LeftTrigger, LeftShoulder}},
      {Action::Mute, {}},
      {Action::FullScreen, {}},
      {Action::Pause, {Start}},
      {Action::Restart, {North}},
      {Action::Quit, {Guide}},
      {PadCommand::Help, {Back}},
      {PadCommand::Ok, {South}},
  };
  // The rows list 12 inputs for flight and 5 for the rest; a binding they leave out would make the
  // table larger than these 17.
  std::size_t bound = 0;
  for (const Row& row : rows) {
    EXPECT_EQ(inputsOf(pad, row.target), row.inputs);
    bound += row.inputs.size();
  }
  EXPECT_EQ(pad.size(), bound);
}

TEST(Bindings, PadInputNamesReadBack) {
  // The cast relies on the inputs being numbered from 0 without gaps up to kPadInputCount.
  for (std::size_t i = 0; i < kPadInputCount; ++i) {
    const auto input = static_cast<PadInput>(i);
    EXPECT_EQ(parsePadInput(padInputSettingName(input)), input);
    EXPECT_FALSE(padInputName(input).empty());
  }
  EXPECT_EQ(parsePadInput(" Left_Stick_Left "), PadInput::LeftStickLeft);
  EXPECT_EQ(parsePadInput("left stick left"), std::nullopt);
  EXPECT_EQ(parsePadInput(""), std::nullopt);
}

TEST(Bindings, EveryActionHasItsOwnSettingName) {
  std::vector<std::string_view> names;
  for (const Action action : allActions()) {
    names.push_back(actionSettingName(action));
  }
  EXPECT_EQ(names, (std::vector<std::string_view>{"bank_turn_left", "bank_turn_right", "nose_down",
                                                  "nose_up", "more_thrust", "less_thrust", "mute",
                                                  "full_screen", "pause", "restart", "quit"}));
}

}  // namespace

}  // namespace tarvolo
