// SPDX-License-Identifier: MIT
#include "flight/flight_model.h"

#include "flight/airfield.h"
#include "flight/checked_math.h"
#include "flight/number_text.h"

#include <glm/vec3.hpp>

#include <cmath>

namespace tarvolo {

namespace {

/// What every step reads from the top of the tick: the position read then, which x, y and
/// z stay also after the camera moves, and the thrust, unset counting as 0.
struct TickStart {
  scene::Vector3 position;
  double thrust;
};

/// Turn rate: yawRate rounded to thousandths, plus turnInput steps. Rounding first holds
/// yawRate on whole thousandths, so it does not drift.
bool turnRate(const TickStart&, AircraftState& state, scene::Frame&) {
  state.yawRate = narrowToSingle(roundHalfEven(static_cast<double>(state.yawRate), 3) +
                                     static_cast<double>(state.turnInput) * kTurnRateStep,
                                 "Flight model, turn rate: the new yawRate");
  return true;
}

/// Whether a move of the camera along its own axes keeps its origin a finite place.
bool movesToAPlace(const scene::Frame& camera, float x, float y, float z) {
  const glm::vec3 origin = camera.originAfterTranslation(x, y, z);
  return std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z);
}

/// Sink: short of the holding thrust and above the ground, the camera moves down its own y
/// axis.
bool sink(const TickStart& top, AircraftState&, scene::Frame& camera) {
  if (top.thrust < kHoldingThrust && top.position.y > kGroundLevelY) {
    const double down =
        (kSinkFactor * (kHoldingThrust - top.thrust)) *
        ((static_cast<double>(top.position.y) + kSinkHeightOffset) / kSinkHeightDivisor);
    const float move = narrowToSingle(down, "Flight model, sink: the downward move");
    // With the nose past vertical the sink points up and grows with the height, a few per
    // cent a tick, until the height overflows.
    if (!movesToAPlace(camera, 0, move, 0)) {
      return false;
    }
    camera.AddTranslation(scene::Combine::Before, 0, move, 0);
  }
  return true;
}

/// Ground clamp, from the height read at the top of the tick: a camera that went below the
/// ground during the last tick is put back now, at the x and z read, its orientation kept.
bool groundClamp(const TickStart& top, AircraftState&, scene::Frame& camera) {
  if (top.position.y < kGroundLevelY) {
    camera.SetPosition(nullptr, top.position.x, kGroundLevelY, top.position.z);
  }
  return true;
}

/// Attitude. Airborne, the camera banks about its own forward axis and its heading turns
/// about the scene's vertical, at every scene step from now on; on the ground the heading
/// turns about the camera's own up axis, now.
bool attitude(const TickStart& top, AircraftState& state, scene::Frame& camera) {
  if (top.position.y > kAirborneAboveY) {
    camera.AddRotation(scene::Combine::Before, 0, 0, 1, state.rollRate);
    camera.SetRotation(nullptr, 0, 1, 0, state.yawRate);
  } else {
    camera.AddRotation(scene::Combine::Before, 0, 1, 0, state.yawRate);
  }
  return true;
}

/// Forward motion: thrust scene units along the camera's own z axis.
bool forwardMotion(const TickStart& top, AircraftState&, scene::Frame& camera) {
  const float move = narrowToSingle(top.thrust, "Flight model, forward motion: the thrust");
  if (!movesToAPlace(camera, 0, 0, move)) {
    return false;
  }
  camera.AddTranslation(scene::Combine::Before, 0, 0, move);
  return true;
}

/// Pitch about the camera's own x axis. pitchInput is a single and the quotient a single;
/// dividing in single precision gives the same bits as dividing in double and narrowing,
/// since a double holds more than twice a single's digits plus two, so the double rounding
/// is harmless.
bool pitch(const TickStart&, AircraftState& state, scene::Frame& camera) {
  const float pitchRad = state.pitchInput / kPitchDivisor;
  if (!std::isfinite(pitchRad)) {
    throw Error("Flight model, pitch: the pitch angle is not a finite number (" +
                errorNumberText(pitchRad) + ")");
  }
  camera.AddRotation(scene::Combine::Before, 1, 0, 0, pitchRad);
  return true;
}

/// A step is false when its move would take the camera out of the finite places.
using Step = bool (*)(const TickStart&, AircraftState&, scene::Frame&);

/// The steps of one tick, in the order they run. The order matters: the sink follows the
/// axes of the last tick, the forward motion the heading and bank of this one, and the
/// pitch takes effect from the next tick's motion on.
constexpr Step kSteps[] = {turnRate, sink, groundClamp, attitude, forwardMotion, pitch};

}  // namespace

void readPosition(AircraftState& state, const scene::Frame& cameraFrame) {
  const scene::Vector3 position = cameraFrame.GetPosition(nullptr);
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
    throw Error("Flight model, position: the camera's position (" + errorNumberText(position.x) +
                ", " + errorNumberText(position.y) + ", " + errorNumberText(position.z) +
                ") is not finite");
  }
  state.position = position;
}

bool applyFlightModel(AircraftState& state, scene::Frame& cameraFrame) {
  const TickStart top{state.position, valueOrZero(state.thrust)};
  for (const Step step : kSteps) {
    if (!step(top, state, cameraFrame)) {
      restartAtRunway(state, cameraFrame);
      return false;
    }
  }
  return true;
}

void restartAtRunway(AircraftState& state, scene::Frame& cameraFrame) {
  state.thrust.reset();
  state.turnInput = 0;
  state.yawRate = 0;
  state.rollRate = 0;
  state.pitchInput = 0;
  cameraFrame.ResetPlacement();
  placeCameraAtStart(cameraFrame);
}

void placeCameraAtStart(scene::Frame& cameraFrame) {
  cameraFrame.SetPosition(&cameraFrame, kCameraStart.x, kCameraStart.y, kCameraStart.z);
}

}  // namespace tarvolo
