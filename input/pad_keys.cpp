// SPDX-License-Identifier: MIT
#include "input/pad_keys.h"

#include "input/key_table.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>
#include <variant>

namespace tarvolo {

namespace {

/// The flight actions a pad can hold, as keys; the last two (Home, End) repeat while held.
constexpr Action kFlightActions[PadKeys::kKeyCount] = {Action::BankTurnLeft, Action::BankTurnRight,
                                                       Action::NoseDown,     Action::NoseUp,
                                                       Action::MoreThrust,   Action::LessThrust};
constexpr std::size_t kFirstRepeating = 4;

constexpr std::size_t kFlightKeys = PadKeys::kKeyCount;

std::int16_t keyOf(std::size_t k) { return *designKeyCode(kFlightActions[k]); }

/// A stick's deflection, -1 (left, forward) to 1, over the travel on its side of rest.
double deflection(std::int16_t value) { return value < 0 ? value / 32768.0 : value / 32767.0; }

bool pastHalf(std::int16_t value) { return std::abs(deflection(value)) > 0.5; }

/// The index among kFlightActions of a flight action; none for the others.
std::optional<std::size_t> flightKey(const PadTarget& target) {
  const Action* action = std::get_if<Action>(&target);
  if (action == nullptr) {
    return std::nullopt;
  }
  const auto* found = std::ranges::find(kFlightActions, *action);
  if (found == std::end(kFlightActions)) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(found - std::begin(kFlightActions));
}

}  // namespace

std::optional<PadAxis> joystickAxis(int index) {
  switch (index) {
    case 0: return PadAxis::StickX;
    case 1: return PadAxis::StickY;
    default: return std::nullopt;
  }
}

std::optional<PadButton> joystickButton(int index) {
  switch (index) {
    case 0: return PadButton::RightShoulder;
    case 1: return PadButton::LeftShoulder;
    default: return std::nullopt;
  }
}

void PadKeys::setAxis(int device, PadAxis axis, std::int16_t value, PadTime at) {
  devices_[device].axes[static_cast<std::size_t>(axis)] = value;
  if (axis != PadAxis::LeftTrigger && axis != PadAxis::RightTrigger) {
    lastStickDevice_ = device;
  }
  changed(at);
}

void PadKeys::setButton(int device, PadButton button, bool down, PadTime at) {
  devices_[device].buttons[static_cast<std::size_t>(button)] = down;
  changed(at);
}

void PadKeys::remove(int device, PadTime at) {
  devices_.erase(device);
  if (lastStickDevice_ == device) {
    lastStickDevice_.reset();
  }
  changed(at);
}

void PadKeys::setSettings(PadSettings settings, PadTime at) {
  settings_ = std::move(settings);
  changed(at);
}

PadKeys::Active PadKeys::active() const {
  Active now{};
  const auto set = [&now](PadInput input, bool on) { now[static_cast<std::size_t>(input)] |= on; };
  for (const auto& [device, c] : devices_) {
    auto axis = [&c](PadAxis a) { return c.axes[static_cast<std::size_t>(a)]; };
    auto button = [&c](PadButton b) { return c.buttons[static_cast<std::size_t>(b)]; };
    auto stick = [&](PadAxis a, StickAxis turned) {
      const double d = deflection(axis(a));
      return settings_.inverted[static_cast<std::size_t>(turned)] ? -d : d;
    };
    const double leftZone = settings_.deadZone[static_cast<std::size_t>(Stick::Left)];
    const double rightZone = settings_.deadZone[static_cast<std::size_t>(Stick::Right)];
    const double lx = stick(PadAxis::StickX, StickAxis::LeftX);
    const double ly = stick(PadAxis::StickY, StickAxis::LeftY);
    const double rx = stick(PadAxis::RightStickX, StickAxis::RightX);
    const double ry = stick(PadAxis::RightStickY, StickAxis::RightY);
    using enum PadInput;
    set(LeftStickLeft, lx < -leftZone);
    set(LeftStickRight, lx > leftZone);
    // Forward is negative, as on SDL's sticks.
    set(LeftStickUp, ly < -leftZone);
    set(LeftStickDown, ly > leftZone);
    set(RightStickLeft, rx < -rightZone);
    set(RightStickRight, rx > rightZone);
    set(RightStickUp, ry < -rightZone);
    set(RightStickDown, ry > rightZone);
    set(LeftTrigger, pastHalf(axis(PadAxis::LeftTrigger)));
    set(RightTrigger, pastHalf(axis(PadAxis::RightTrigger)));
    set(DpadLeft, button(PadButton::DpadLeft));
    set(DpadRight, button(PadButton::DpadRight));
    set(DpadUp, button(PadButton::DpadUp));
    set(DpadDown, button(PadButton::DpadDown));
    set(LeftShoulder, button(PadButton::LeftShoulder));
    set(RightShoulder, button(PadButton::RightShoulder));
    set(South, button(PadButton::South));
    set(East, button(PadButton::East));
    set(West, button(PadButton::West));
    set(North, button(PadButton::North));
    set(Back, button(PadButton::Back));
    set(Guide, button(PadButton::Guide));
    set(Start, button(PadButton::Start));
    set(LeftStickPress, button(PadButton::LeftStickPress));
    set(RightStickPress, button(PadButton::RightStickPress));
  }
  return now;
}

PadKeys::Held PadKeys::held(const Active& active) const {
  Held now;
  for (const PadBinding& binding : settings_.bindings) {
    if (const auto key = flightKey(binding.target)) {
      now.keys[*key] |= active[static_cast<std::size_t>(binding.input)];
    }
  }
  return now;
}

void PadKeys::changed(PadTime at) {
  at = std::max(at, latest_);
  advance(at);
  const Active active = this->active();
  const Held now = held(active);
  for (std::size_t k = 0; k < kFlightKeys; ++k) {
    if (held_.keys[k] && !now.keys[k]) {
      events_.push_back({keyOf(k), false});
    }
  }
  for (std::size_t k = 0; k < kFlightKeys; ++k) {
    if (!held_.keys[k] && now.keys[k]) {
      events_.push_back({keyOf(k), true});
      nextRepeat_[k] = at + repeat_.delay;
    }
  }
  held_ = now;
  // The other targets act once, as an input bound to them comes on.
  for (const PadBinding& binding : settings_.bindings) {
    const auto input = static_cast<std::size_t>(binding.input);
    if (!flightKey(binding.target) && active[input] && !active_[input]) {
      commands_.push_back(binding.target);
    }
  }
  for (std::size_t input = 0; input < kPadInputCount; ++input) {
    if (active[input] && !active_[input]) {
      inputs_.push_back(static_cast<PadInput>(input));
    }
  }
  active_ = active;
}

void PadKeys::advance(PadTime now) {
  latest_ = std::max(latest_, now);
  if (!repeat_.enabled) {
    return;
  }
  const PadTime interval = std::max(repeat_.interval, PadTime{1});
  for (;;) {
    // The earliest repeat due first, when both Home and End are held.
    std::size_t due = kFlightKeys;
    for (std::size_t k = kFirstRepeating; k < kFlightKeys; ++k) {
      if (held_.keys[k] && nextRepeat_[k] <= now &&
          (due == kFlightKeys || nextRepeat_[k] < nextRepeat_[due])) {
        due = k;
      }
    }
    if (due == kFlightKeys) {
      return;
    }
    events_.push_back({keyOf(due), true});
    nextRepeat_[due] += interval;
  }
}

std::vector<PadKeyEvent> PadKeys::take() { return std::exchange(events_, {}); }

std::vector<PadTarget> PadKeys::takeCommands() { return std::exchange(commands_, {}); }

std::vector<PadInput> PadKeys::takeInputs() { return std::exchange(inputs_, {}); }

std::array<double, 2> PadKeys::stickPosition(Stick stick) const {
  if (!lastStickDevice_) {
    return {0, 0};
  }
  const Controls& c = devices_.at(*lastStickDevice_);
  const bool left = stick == Stick::Left;
  const auto value = [&](PadAxis axis, StickAxis turned) {
    const double d = deflection(c.axes[static_cast<std::size_t>(axis)]);
    return settings_.inverted[static_cast<std::size_t>(turned)] ? -d : d;
  };
  return {value(left ? PadAxis::StickX : PadAxis::RightStickX,
                left ? StickAxis::LeftX : StickAxis::RightX),
          value(left ? PadAxis::StickY : PadAxis::RightStickY,
                left ? StickAxis::LeftY : StickAxis::RightY)};
}

}  // namespace tarvolo
