#include "app/flight_model.h"

#include "app/airfield.h"
#include "app/checked_math.h"
#include "app/number_text.h"

#include <cmath>
#include <string>

namespace tarvolo {

namespace {

/// Above this (the single nearest -59.4, -59.400001525878906) the aircraft is airborne.
constexpr float kAirborneAboveY = -59.4f;
/// At or above this thrust the aircraft holds its height.
constexpr double kHoldingThrust = 0.75;

}  // namespace

void readPosition(AircraftState& state, const canvas::Frame& cameraFrame) {
  const canvas::Vector3 position = cameraFrame.GetPosition(nullptr);
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
    throw canvas::Error("Flight model, position: the camera's position (" +
                        errorNumberText(position.x) + ", " + errorNumberText(position.y) + ", " +
                        errorNumberText(position.z) + ") is not finite");
  }
  state.position = position;
}

void applyFlightModel(AircraftState& state, canvas::Frame& cameraFrame) {
  // x, y and z stay the position read at the top of the tick, also after the camera moves.
  const float x = state.position.x;
  const float y = state.position.y;
  const float z = state.position.z;
  const double thrust = valueOrZero(state.thrust);

  // Turn rate. Rounding first holds yawRate on whole thousandths, so it does not drift.
  state.yawRate = narrowToSingle(roundHalfEven(static_cast<double>(state.yawRate), 3) +
                                     static_cast<double>(state.turnInput) * 0.001,
                                 "Flight model, turn rate: the new yawRate");

  // Sink. The offset is 59.6, not 59.5, so just above the ground the camera still sinks
  // by about 0.1 / 4 of the thrust shortfall.
  if (thrust < kHoldingThrust && y > kGroundLevelY) {
    const double sink = (-0.25 * (kHoldingThrust - thrust)) * ((static_cast<double>(y) + 59.6) / 4);
    cameraFrame.AddTranslation(1, 0, narrowToSingle(sink, "Flight model, sink: the downward move"),
                               0);
  }

  // Ground clamp, from the height read at the top of the tick: a camera that went below
  // the ground during the last tick is put back now, its orientation kept.
  if (y < kGroundLevelY) {
    cameraFrame.SetPosition(nullptr, x, kGroundLevelY, z);
  }

  // Attitude. Airborne, the heading turns about the scene's vertical, applied by every
  // scene step from now on; on the ground it turns about the camera's own up axis, now.
  if (y > kAirborneAboveY) {
    cameraFrame.AddRotation(1, 0, 0, 1, state.rollRate);
    cameraFrame.SetRotation(nullptr, 0, 1, 0, state.yawRate);
  } else {
    cameraFrame.AddRotation(1, 0, 1, 0, state.yawRate);
  }

  // Forward motion.
  cameraFrame.AddTranslation(1, 0, 0,
                             narrowToSingle(thrust, "Flight model, forward motion: the thrust"));

  // Pitch. pitchInput is a single and the quotient a single; dividing in single precision
  // gives the same bits as dividing in double and narrowing, since a double holds more
  // than twice a single's digits plus two, so the double rounding is harmless.
  const float pitchRad = state.pitchInput / 100.0f;
  if (!std::isfinite(pitchRad)) {
    throw canvas::Error("Flight model, pitch: the pitch angle is not a finite number (" +
                        errorNumberText(pitchRad) + ")");
  }
  cameraFrame.AddRotation(1, 1, 0, 0, pitchRad);
}

}  // namespace tarvolo
