#pragma once
// The flight model: what one tick does to the camera frame, in plain C++.

#include "app/aircraft_state.h"
#include "canvas/scene.h"

/// Tick step 2: reads the camera's position in its parent's (the scene's) coordinates.
void ReadPosition(AircraftState& state, const canvas::Frame& cameraFrame);

/// Tick steps 4 to 9: turn rate, sink, ground clamp, attitude, forward motion and pitch,
/// applied to `cameraFrame` from `state` (whose `position` was read at step 2).
/// Throws canvas::Error when a result is infinite or not a number.
void ApplyFlightModel(AircraftState& state, canvas::Frame& cameraFrame);
