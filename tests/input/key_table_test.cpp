// SPDX-License-Identifier: MIT
// The one table of the program's keys: which action each key raises, with which shift, the
// design's codes for the flight keys, and which act once a press.
#include "input/key_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tarvolo {

namespace {

constexpr std::int16_t kNoShift = 0, kShift = 1, kCtrl = 2, kAlt = 4;

struct KeyCase {
  const char* name;
  std::int16_t keyCode;
  std::int16_t shift;
  std::optional<Action> action;
  std::int16_t flightCode;  // what the design's handlers receive
};

// Virtual-key codes as the window system numbers them: 35 End ... 40 Down, 19 Pause,
// letters their capitals, 122 F11.
const KeyCase kKeyCases[] = {
    {"Left", 37, kNoShift, Action::BankTurnLeft, 37},
    {"Right", 39, kNoShift, Action::BankTurnRight, 39},
    {"Down", 40, kNoShift, Action::NoseUp, 40},
    {"Up", 38, kNoShift, Action::NoseDown, 38},
    {"Home", 36, kNoShift, Action::MoreThrust, 36},
    {"End", 35, kNoShift, Action::LessThrust, 35},
    {"Left with Shift and Ctrl", 37, kShift + kCtrl, Action::BankTurnLeft, 37},
    {"M", 77, kNoShift, Action::Mute, 77},
    {"M with Alt", 77, kAlt, Action::Mute, 77},
    {"F11", 122, kNoShift, Action::FullScreen, 122},
    {"P", 80, kNoShift, Action::Pause, 80},
    {"Pause", 19, kNoShift, Action::Pause, 19},
    {"R", 82, kNoShift, Action::Restart, 82},
    {"Ctrl+Q", 81, kCtrl, Action::Quit, 81},
    {"Ctrl+Shift+Q", 81, kCtrl + kShift, Action::Quit, 81},
    {"Q alone", 81, kNoShift, std::nullopt, 81},
    {"Shift+Q", 81, kShift, std::nullopt, 81},
    {"Alt+Q", 81, kAlt, std::nullopt, 81},
    {"space", 32, kNoShift, std::nullopt, 32},
    {"Escape", 27, kNoShift, std::nullopt, 27},
    {"F10", 121, kNoShift, std::nullopt, 121},
    {"N", 78, kNoShift, std::nullopt, 78},
    {"O", 79, kNoShift, std::nullopt, 79},
    {"S", 83, kNoShift, std::nullopt, 83},
};

TEST(KeyTable, EachKeyRaisesItsActionAndTheDesignHandlersGetItsOwnCode) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(actionFor(defaultKeyTable(), c.keyCode, c.shift), c.action);
    EXPECT_EQ(flightKeyCode(defaultKeyTable(), c.keyCode, c.shift), c.flightCode);
  }
}

TEST(KeyTable, FlightKeysRaiseTheDesignsCodesAtEveryKeyDownTheProgramsActOncePerPress) {
  struct Case {
    Action action;
    std::optional<std::int16_t> designCode;
  };
  const Case cases[] = {
      {Action::BankTurnLeft, 37}, {Action::BankTurnRight, 39}, {Action::NoseDown, 38},
      {Action::NoseUp, 40},       {Action::MoreThrust, 36},    {Action::LessThrust, 35},
      {Action::Mute, {}},         {Action::FullScreen, {}},    {Action::Pause, {}},
      {Action::Restart, {}},      {Action::Quit, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(actionName(c.action));
    EXPECT_EQ(designKeyCode(c.action), c.designCode);
    EXPECT_EQ(actsOncePerPress(c.action), !c.designCode.has_value());
  }
}

TEST(KeyTable, EveryActionHasAKeyAndEveryKeyOneRow) {
  const auto table = defaultKeyTable();
  for (const Action action : {Action::BankTurnLeft, Action::BankTurnRight, Action::NoseDown,
                              Action::NoseUp, Action::MoreThrust, Action::LessThrust, Action::Mute,
                              Action::FullScreen, Action::Pause, Action::Restart, Action::Quit}) {
    SCOPED_TRACE(actionName(action));
    EXPECT_TRUE(
        std::ranges::any_of(table, [&](const KeyBinding& b) { return b.action == action; }));
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    for (std::size_t j = i + 1; j < table.size(); ++j) {
      EXPECT_FALSE(table[i].keyCode == table[j].keyCode && table[i].shift == table[j].shift)
          << "key " << table[i].keyCode << " with shift " << table[i].shift << " has two rows";
    }
  }
}

TEST(KeyTable, ADesignKeyBoundToAnotherActionOrToNoneNoLongerFlies) {
  // A table where Left pauses and A banks left: Left reaches the design's handlers as a key
  // they ignore, A as Left.
  const KeyBinding table[] = {{Action::BankTurnLeft, 65}, {Action::Pause, 37}};
  EXPECT_EQ(flightKeyCode(table, 65, kNoShift), 37);
  EXPECT_EQ(flightKeyCode(table, 37, kNoShift), 0);
  EXPECT_EQ(flightKeyCode(table, 39, kNoShift), 0);  // Right is in no row
  EXPECT_EQ(flightKeyCode(table, 77, kNoShift), 77);
  EXPECT_EQ(actionFor(table, 37, kNoShift), Action::Pause);
}

}  // namespace

}  // namespace tarvolo
