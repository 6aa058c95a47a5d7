// SPDX-License-Identifier: MIT
#include "input/mute_key.h"

namespace tarvolo {

bool MuteKey::pressed(std::int16_t keyCode) {
  if (keyCode != kMuteKey || held_) {
    return false;
  }
  held_ = true;
  return true;
}

void MuteKey::released(std::int16_t keyCode) {
  // Only M's own release re-arms it; letting go of another key while M repeats changes nothing.
  if (keyCode == kMuteKey) {
    held_ = false;
  }
}

}  // namespace tarvolo
