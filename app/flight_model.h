#pragma once
// The flight model: what one tick does to the camera frame, in plain C++.

#include "app/aircraft_state.h"
#include "canvas/scene.h"

namespace tarvolo {

/// Reads the camera's position in its parent's (the scene's) coordinates.
void readPosition(AircraftState& state, const canvas::Frame& cameraFrame);

/// Turn rate, sink, ground clamp, attitude, forward motion and pitch, applied to
/// `cameraFrame` from `state` (whose `position` readPosition read at the top of the tick).
/// Throws canvas::Error when a result is infinite or not a number.
void applyFlightModel(AircraftState& state, canvas::Frame& cameraFrame);

}  // namespace tarvolo
