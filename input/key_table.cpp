// SPDX-License-Identifier: MIT
#include "input/key_table.h"

#include "input/virtual_keys.h"

#include <algorithm>
#include <array>

namespace tarvolo {

namespace {

constexpr std::array kDefaultTable{
    KeyBinding{Action::BankTurnLeft, keys::kLeft},
    KeyBinding{Action::BankTurnRight, keys::kRight},
    KeyBinding{Action::NoseDown, keys::kUp},
    KeyBinding{Action::NoseUp, keys::kDown},
    KeyBinding{Action::MoreThrust, keys::kHome},
    KeyBinding{Action::LessThrust, keys::kEnd},
    KeyBinding{Action::Mute, 77},
    KeyBinding{Action::FullScreen, 122},
    KeyBinding{Action::Pause, 80},
    KeyBinding{Action::Pause, 19},
    KeyBinding{Action::Restart, 82},
    KeyBinding{Action::Quit, 81, 2},
};

}  // namespace

std::span<const KeyBinding> defaultKeyTable() { return kDefaultTable; }

std::optional<std::int16_t> designKeyCode(Action action) {
  switch (action) {
    case Action::BankTurnLeft: return keys::kLeft;
    case Action::BankTurnRight: return keys::kRight;
    case Action::NoseDown: return keys::kUp;
    case Action::NoseUp: return keys::kDown;
    case Action::MoreThrust: return keys::kHome;
    case Action::LessThrust: return keys::kEnd;
    default: return std::nullopt;
  }
}

std::optional<Action> actionFor(std::span<const KeyBinding> table, std::int16_t keyCode,
                                std::int16_t shift) {
  const auto found = std::ranges::find_if(table, [&](const KeyBinding& row) {
    return row.keyCode == keyCode && (row.shift == 0 || row.shift == shift);
  });
  if (found == table.end()) {
    return std::nullopt;
  }
  return found->action;
}

const char* actionName(Action action) {
  switch (action) {
    case Action::BankTurnLeft: return "Bank and turn left";
    case Action::BankTurnRight: return "Bank and turn right";
    case Action::NoseDown: return "Nose down";
    case Action::NoseUp: return "Nose up";
    case Action::MoreThrust: return "More thrust";
    case Action::LessThrust: return "Less thrust";
    case Action::Mute: return "Mute";
    case Action::FullScreen: return "Full screen";
    case Action::Pause: return "Pause";
    case Action::Restart: return "Restart";
    case Action::Quit: return "Quit";
  }
  return "";
}

}  // namespace tarvolo
