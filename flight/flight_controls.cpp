// SPDX-License-Identifier: MIT
#include "flight/flight_controls.h"

#include "flight/checked_math.h"
#include "flight/number_text.h"
#include "input/key_table.h"

namespace tarvolo {

namespace {

using keys::kDown;
using keys::kEnd;
using keys::kHome;
using keys::kLeft;
using keys::kRight;
using keys::kUp;

/// Radians per tick about the forward axis while a bank key is held.
constexpr float kRollRate = 0.02f;
/// A hundred times the pitch per tick: the constant is 3.14159265358797, not pi, but
/// narrowed to single the quarter is the same value as pi / 4.
constexpr float kPitchInput = static_cast<float>(3.14159265358797 / 4);
/// Thrust step of Home and End, scene units per tick.
constexpr double kThrustStep = 0.003;

}  // namespace

void drmMain_KeyDown(AircraftState& state, std::int16_t keyCode, std::int16_t /*shift*/) {
  if (keyCode == kLeft) {
    state.rollRate = kRollRate;
    state.turnInput = -1;
  } else if (keyCode == kRight) {
    state.rollRate = -kRollRate;
    state.turnInput = 1;
  } else if (keyCode == kDown) {
    state.pitchInput = -kPitchInput;
  } else if (keyCode == kUp) {
    state.pitchInput = kPitchInput;
  } else if (keyCode == kHome) {
    // Rounding first keeps the thrust on whole thousandths: the error does not build up.
    state.thrust = requireFinite(roundHalfEven(valueOrZero(state.thrust), 3) + kThrustStep,
                                 "Home: the new thrust");
  } else if (keyCode == kEnd) {
    // Stops at exactly 0 (0.003 - 0.003); an unset thrust stays unset.
    if (valueOrZero(state.thrust) > 0) {
      state.thrust = requireFinite(roundHalfEven(valueOrZero(state.thrust), 3) - kThrustStep,
                                   "End: the new thrust");
    }
  }
}

void drmMain_KeyUp(AircraftState& state, std::int16_t /*keyCode*/, std::int16_t /*shift*/) {
  state.rollRate = 0;
  state.turnInput = 0;
  state.pitchInput = 0;
}

}  // namespace tarvolo
