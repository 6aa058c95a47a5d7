// SPDX-License-Identifier: MIT
#include "input/pad_keys.h"

#include "input/key_table.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>

namespace tarvolo {

namespace {

/// The flight keys a pad can hold; the last two repeat while held.
constexpr std::int16_t kKeys[PadKeys::kKeyCount] = {keys::kLeft, keys::kRight, keys::kUp,
                                                    keys::kDown, keys::kHome,  keys::kEnd};
// Indexes into kKeys, Held::keys and nextRepeat_ alike, so they must follow the order of kKeys.
constexpr std::size_t kLeft = 0, kRight = 1, kUp = 2, kDown = 3, kHome = 4, kEnd = 5;
constexpr std::size_t kFirstRepeating = kHome;

/// A stick's deflection, -1 (left, forward) to 1, over the travel on its side of rest.
double deflection(std::int16_t value) { return value < 0 ? value / 32768.0 : value / 32767.0; }

// Strictly past half: 16384 / 32767 is just over 0.5 and counts, while -16384 / 32768 is exactly
// 0.5 and does not.
bool pastHalf(std::int16_t value) { return std::abs(deflection(value)) > 0.5; }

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
  // A device's first report creates its entry, with its other controls at rest.
  devices_[device].axes[static_cast<std::size_t>(axis)] = value;
  changed(at);
}

void PadKeys::setButton(int device, PadButton button, bool down, PadTime at) {
  devices_[device].buttons[static_cast<std::size_t>(button)] = down;
  changed(at);
}

void PadKeys::remove(int device, PadTime at) {
  // Gone before changed() reads the controls, so a key stays held only if another pad still holds
  // it.
  devices_.erase(device);
  changed(at);
}

PadKeys::Held PadKeys::held() const {
  Held now;
  for (const auto& [device, c] : devices_) {
    auto axis = [&c](PadAxis a) { return c.axes[static_cast<std::size_t>(a)]; };
    auto button = [&c](PadButton b) { return c.buttons[static_cast<std::size_t>(b)]; };
    const std::int16_t x = axis(PadAxis::StickX);
    const std::int16_t y = axis(PadAxis::StickY);
    now.keys[kLeft] |= (x < 0 && pastHalf(x)) || button(PadButton::DpadLeft);
    now.keys[kRight] |= (x > 0 && pastHalf(x)) || button(PadButton::DpadRight);
    // Forward is negative, as on SDL's sticks; forward lowers the nose, as Up does.
    now.keys[kUp] |= (y < 0 && pastHalf(y)) || button(PadButton::DpadUp);
    now.keys[kDown] |= (y > 0 && pastHalf(y)) || button(PadButton::DpadDown);
    now.keys[kHome] |= pastHalf(axis(PadAxis::RightTrigger)) || button(PadButton::RightShoulder);
    now.keys[kEnd] |= pastHalf(axis(PadAxis::LeftTrigger)) || button(PadButton::LeftShoulder);
  }
  return now;
}

void PadKeys::changed(PadTime at) {
  // A report stamped earlier than the latest time seen counts as made at that time.
  at = std::max(at, latest_);
  // Raises the repeats due so far while held_ still has the old keys, so they come before a
  // release in this change.
  advance(at);
  const Held now = held();
  for (std::size_t k = 0; k < std::size(kKeys); ++k) {
    if (held_.keys[k] && !now.keys[k]) {
      events_.push_back({kKeys[k], false});
    }
  }
  for (std::size_t k = 0; k < std::size(kKeys); ++k) {
    if (!held_.keys[k] && now.keys[k]) {
      events_.push_back({kKeys[k], true});
      // With the default delay of 660 ms, a press at 1000 first repeats at 1660.
      nextRepeat_[k] = at + repeat_.delay;
    }
  }
  held_ = now;
}

void PadKeys::advance(PadTime now) {
  latest_ = std::max(latest_, now);
  if (!repeat_.enabled) {
    return;
  }
  // An interval of zero would leave the due time where it is, and the loop would never end.
  const PadTime interval = std::max(repeat_.interval, PadTime{1});
  for (;;) {
    // The earliest repeat due first, when both Home and End are held.
    std::size_t due = std::size(kKeys);
    for (std::size_t k = kFirstRepeating; k < std::size(kKeys); ++k) {
      // On equal times Home goes first, since only a strictly earlier time replaces the one found.
      if (held_.keys[k] && nextRepeat_[k] <= now &&
          (due == std::size(kKeys) || nextRepeat_[k] < nextRepeat_[due])) {
        due = k;
      }
    }
    if (due == std::size(kKeys)) {
      return;
    }
    events_.push_back({kKeys[due], true});
    // Counts from the due time, not from now, so a late call catches up: due at 1660 with an
    // interval of 40, a call at 1750 raises those of 1660, 1700 and 1740 and leaves 1780 next.
    nextRepeat_[due] += interval;
  }
}

std::vector<PadKeyEvent> PadKeys::take() { return std::exchange(events_, {}); }

}  // namespace tarvolo
