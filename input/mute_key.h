// SPDX-License-Identifier: MIT
#pragma once
// The M key, which turns the engine sound off and on: once a press, not again at the
// repeats of a held key. For the flight it is a key like any other (its release, too, ends
// the control inputs); that stays with the key handlers.

#include <cstdint>

namespace tarvolo {

/// The virtual-key code of M.
inline constexpr std::int16_t kMuteKey = 77;

class MuteKey {
 public:
  /// A KeyDown of `keyCode`: true when it should turn the sound off or on (M pressed, not
  /// repeating).
  bool pressed(std::int16_t keyCode);
  /// A KeyUp of `keyCode`.
  void released(std::int16_t keyCode);
  /// The canvas lost the keyboard focus: a release of M may not reach it, so the next
  /// press counts as new.
  void focusLost() { held_ = false; }

 private:
  bool held_ = false;
};

}  // namespace tarvolo
