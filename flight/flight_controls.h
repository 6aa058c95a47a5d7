// SPDX-License-Identifier: MIT
#pragma once
// The flight controls: the canvas's key events turned into AircraftState fields.

#include "flight/aircraft_state.h"

#include <cstdint>

namespace tarvolo {

/// Key down on the canvas: arrows bank, turn and pitch, Home and End step the thrust.
/// The shift state is ignored.
void drmMain_KeyDown(AircraftState& state, std::int16_t keyCode, std::int16_t shift);

/// Key up on the canvas, whatever the key: ends banking, turn input and pitching.
void drmMain_KeyUp(AircraftState& state, std::int16_t keyCode, std::int16_t shift);

}  // namespace tarvolo
