// SPDX-License-Identifier: MIT
#pragma once
// The flight model: what one tick does to the camera frame, in plain C++.

#include "flight/aircraft_state.h"
#include "scene/scene.h"

namespace tarvolo {

/// Each tick, yawRate (kept on whole thousandths) changes by turnInput times this, radians
/// per tick.
inline constexpr double kTurnRateStep = 0.001;
/// At or above this thrust (scene units per tick) the aircraft holds its height; below it,
/// airborne, it sinks.
inline constexpr double kHoldingThrust = 0.75;
/// The sink of one tick, along the camera's own y axis, is
/// kSinkFactor x (kHoldingThrust - thrust) x ((y + kSinkHeightOffset) / kSinkHeightDivisor):
/// the more the lower the thrust and the higher the aircraft flies.
inline constexpr double kSinkFactor = -0.25;
/// 59.6, not the ground's 59.5: just above the ground the height factor is still 0.1 / 4.
inline constexpr double kSinkHeightOffset = 59.6;
inline constexpr double kSinkHeightDivisor = 4;
/// The pitch of one tick is pitchInput divided by this, radians about the camera's own x.
inline constexpr float kPitchDivisor = 100;
/// Above this height (the single nearest -59.4, -59.400001525878906) the aircraft is
/// airborne: it banks, and its heading turns about the scene's vertical.
inline constexpr float kAirborneAboveY = -59.4f;

/// Reads the camera's position in its parent's (the scene's) coordinates.
void readPosition(AircraftState& state, const scene::Frame& cameraFrame);

/// Turn rate, sink, ground clamp, attitude, forward motion and pitch, in this order, applied
/// to `cameraFrame` from `state` (whose `position` readPosition read at the top of the tick).
/// True when the tick flew. When a move of the tick would take the camera beyond the finite
/// places (a climb upside down overflows the height within seconds), the tick stops there,
/// the aircraft is put back at the runway start (restartAtRunway) and the result is false.
/// Throws Error when any other result is infinite or not a number.
bool applyFlightModel(AircraftState& state, scene::Frame& cameraFrame);

/// Places the camera at the runway start as start-up does: moved by kCameraStart along its
/// own axes, from the scene origin, unrotated, where a new camera frame stands.
void placeCameraAtStart(scene::Frame& cameraFrame);

/// Puts the aircraft back as start-up leaves it: the camera at the runway start, level,
/// looking along +z, with no turn set; thrust unset and every control input and the turn
/// rate 0. `position` keeps what was read at the top of the tick.
void restartAtRunway(AircraftState& state, scene::Frame& cameraFrame);

}  // namespace tarvolo
