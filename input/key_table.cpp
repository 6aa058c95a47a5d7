// SPDX-License-Identifier: MIT
#include "input/key_table.h"

#include <algorithm>
#include <array>

namespace tarvolo {

namespace {

using namespace keys;

// Holds the default bindings and the fixed facts about each action, and looks keys up in whatever
// table the caller passes. actionFor finds the action of a key, and flightKeyCode uses it to
// translate a bound key into the action's fixed design code. An Action needs a row in kActions,
// because info dereferences its search result directly.
constexpr std::array kDefaultTable{
    KeyBinding{Action::BankTurnLeft, kLeft},
    KeyBinding{Action::BankTurnRight, kRight},
    KeyBinding{Action::NoseUp, kDown},
    KeyBinding{Action::NoseDown, kUp},
    KeyBinding{Action::MoreThrust, kHome},
    KeyBinding{Action::LessThrust, kEnd},
    KeyBinding{Action::Mute, kM},
    KeyBinding{Action::FullScreen, kF11},
    KeyBinding{Action::Pause, kP},
    KeyBinding{Action::Pause, kPause},
    KeyBinding{Action::Restart, kR},
    KeyBinding{Action::Quit, kQ, kCtrlBit},
};

struct ActionInfo {
  Action action;
  // None marks an action that acts once per press and has no flight key; actsOncePerPress reads
  // exactly this.
  std::optional<std::int16_t> designCode;
  const char* name;
};

constexpr std::array kActions{
    ActionInfo{Action::BankTurnLeft, kLeft, "Bank and turn left"},
    ActionInfo{Action::BankTurnRight, kRight, "Bank and turn right"},
    ActionInfo{Action::NoseDown, kUp, "Nose down"},
    ActionInfo{Action::NoseUp, kDown, "Nose up"},
    ActionInfo{Action::MoreThrust, kHome, "More thrust"},
    ActionInfo{Action::LessThrust, kEnd, "Less thrust"},
    ActionInfo{Action::Mute, std::nullopt, "Engine sound off and on"},
    ActionInfo{Action::FullScreen, std::nullopt, "Full screen and back"},
    ActionInfo{Action::Pause, std::nullopt, "Pause, and go on"},
    ActionInfo{Action::Restart, std::nullopt, "Restart at the runway"},
    ActionInfo{Action::Quit, std::nullopt, "Quit"},
};

const ActionInfo& info(Action action) {
  return *std::ranges::find(kActions, action, &ActionInfo::action);
}

}  // namespace

std::span<const KeyBinding> defaultKeyTable() { return kDefaultTable; }

std::optional<std::int16_t> designKeyCode(Action action) { return info(action).designCode; }

bool actsOncePerPress(Action action) { return !designKeyCode(action); }

std::optional<Action> actionFor(std::span<const KeyBinding> table, std::int16_t keyCode,
                                std::int16_t shift) {
  // The first matching row wins. The shift bits of a row must all be held, and extra ones are
  // ignored: Ctrl+Shift+Q still quits by the default table, while Q alone does not. A row with
  // shift 0 matches in any state.
  const auto row = std::ranges::find_if(table, [&](const KeyBinding& binding) {
    return binding.keyCode == keyCode && (shift & binding.shift) == binding.shift;
  });
  if (row == table.end()) {
    return std::nullopt;
  }
  return row->action;
}

std::int16_t flightKeyCode(std::span<const KeyBinding> table, std::int16_t keyCode,
                           std::int16_t shift) {
  // With 'A' bound to BankTurnLeft, 'A' comes out as kLeft, so the flight code sees the same key
  // whatever the player chose.
  if (const auto action = actionFor(table, keyCode, shift)) {
    if (const auto design = designKeyCode(*action)) {
      return *design;
    }
  }
  // A design key that raises no flight action in this table gives 0, so a Left arrow the player
  // has unbound no longer banks. Any other key passes through unchanged, for example M, whose
  // action has no design code.
  const bool designKey = std::ranges::any_of(
      kActions, [&](const ActionInfo& action) { return action.designCode == keyCode; });
  return designKey ? std::int16_t{0} : keyCode;
}

const char* actionName(Action action) { return info(action).name; }

}  // namespace tarvolo
