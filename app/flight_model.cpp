// SPDX-License-Identifier: MIT
#include "app/flight_model.h"

#include "app/airfield.h"
#include "app/checked_math.h"
#include "app/number_text.h"

#include <cmath>

namespace tarvolo {

namespace {

/// What every step reads from the top of the tick: the position read then, which x, y and
/// z stay also after the camera moves, and the thrust, unset counting as 0.
struct TickStart {
  canvas::Vector3 position;
  double thrust;
};

/// Turn rate: yawRate rounded to thousandths, plus turnInput steps. Rounding first holds
/// yawRate on whole thousandths, so it does not drift.
void turnRate(const TickStart&, AircraftState& state, canvas::Frame&) {
  state.yawRate = narrowToSingle(roundHalfEven(static_cast<double>(state.yawRate), 3) +
                                     static_cast<double>(state.turnInput) * kTurnRateStep,
                                 "Flight model, turn rate: the new yawRate");
}

/// Sink: short of the holding thrust and above the ground, the camera moves down its own y
/// axis.
void sink(const TickStart& top, AircraftState&, canvas::Frame& camera) {
  if (top.thrust < kHoldingThrust && top.position.y > kGroundLevelY) {
    const double down =
        (kSinkFactor * (kHoldingThrust - top.thrust)) *
        ((static_cast<double>(top.position.y) + kSinkHeightOffset) / kSinkHeightDivisor);
    camera.AddTranslation(1, 0, narrowToSingle(down, "Flight model, sink: the downward move"), 0);
  }
}

/// Ground clamp, from the height read at the top of the tick: a camera that went below the
/// ground during the last tick is put back now, at the x and z read, its orientation kept.
void groundClamp(const TickStart& top, AircraftState&, canvas::Frame& camera) {
  if (top.position.y < kGroundLevelY) {
    camera.SetPosition(nullptr, top.position.x, kGroundLevelY, top.position.z);
  }
}

/// Attitude. Airborne, the camera banks about its own forward axis and its heading turns
/// about the scene's vertical, at every scene step from now on; on the ground the heading
/// turns about the camera's own up axis, now.
void attitude(const TickStart& top, AircraftState& state, canvas::Frame& camera) {
  if (top.position.y > kAirborneAboveY) {
    camera.AddRotation(1, 0, 0, 1, state.rollRate);
    camera.SetRotation(nullptr, 0, 1, 0, state.yawRate);
  } else {
    camera.AddRotation(1, 0, 1, 0, state.yawRate);
  }
}

/// Forward motion: thrust scene units along the camera's own z axis.
void forwardMotion(const TickStart& top, AircraftState&, canvas::Frame& camera) {
  camera.AddTranslation(1, 0, 0,
                        narrowToSingle(top.thrust, "Flight model, forward motion: the thrust"));
}

/// Pitch about the camera's own x axis. pitchInput is a single and the quotient a single;
/// dividing in single precision gives the same bits as dividing in double and narrowing,
/// since a double holds more than twice a single's digits plus two, so the double rounding
/// is harmless.
void pitch(const TickStart&, AircraftState& state, canvas::Frame& camera) {
  const float pitchRad = state.pitchInput / kPitchDivisor;
  if (!std::isfinite(pitchRad)) {
    throw Error("Flight model, pitch: the pitch angle is not a finite number (" +
                errorNumberText(pitchRad) + ")");
  }
  camera.AddRotation(1, 1, 0, 0, pitchRad);
}

using Step = void (*)(const TickStart&, AircraftState&, canvas::Frame&);

/// The steps of one tick, in the order they run. The order matters: the sink follows the
/// axes of the last tick, the forward motion the heading and bank of this one, and the
/// pitch takes effect from the next tick's motion on.
constexpr Step kSteps[] = {turnRate, sink, groundClamp, attitude, forwardMotion, pitch};

}  // namespace

void readPosition(AircraftState& state, const canvas::Frame& cameraFrame) {
  const canvas::Vector3 position = cameraFrame.GetPosition(nullptr);
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
    throw Error("Flight model, position: the camera's position (" + errorNumberText(position.x) +
                ", " + errorNumberText(position.y) + ", " + errorNumberText(position.z) +
                ") is not finite");
  }
  state.position = position;
}

void applyFlightModel(AircraftState& state, canvas::Frame& cameraFrame) {
  const TickStart top{state.position, valueOrZero(state.thrust)};
  for (const Step step : kSteps) {
    step(top, state, cameraFrame);
  }
}

}  // namespace tarvolo
