// SPDX-License-Identifier: MIT
#include "flight/flight_step.h"

#include "flight/airfield.h"
#include "flight/attitude.h"
#include "flight/flight_controls.h"
#include "flight/flight_model.h"

#include <cmath>

namespace tarvolo {

TouchdownGrade touchdownGrade(double climb) {
  const double sink = -climb;
  if (sink <= kSmoothSinkAtMost) {
    return TouchdownGrade::Smooth;
  }
  return sink <= kFirmSinkAtMost ? TouchdownGrade::Firm : TouchdownGrade::Hard;
}

bool onRunway(float x, float z) {
  constexpr float kHalfWidth = kRunwayWidth / 2;
  constexpr float kHalfLength = kRunwayLength / 2;
  return x >= kRunwayCentreX - kHalfWidth && x <= kRunwayCentreX + kHalfWidth &&
         z >= -kHalfLength && z <= kHalfLength;
}

FlightStep::FlightStep(scene::Root& root, scene::Frame& camera) : root_(root), camera_(camera) {}

void FlightStep::placeAtStart() { placeCameraAtStart(camera_); }

void FlightStep::handle(const FlightEvent& event) {
  switch (event.kind) {
    case FlightEvent::Kind::KeyDown:
      if (!paused_) {
        drmMain_KeyDown(state_, event.keyCode, event.shift);
      }
      break;
    case FlightEvent::Kind::KeyUp: drmMain_KeyUp(state_, event.keyCode, event.shift); break;
    case FlightEvent::Kind::Pause: paused_ = true; break;
    case FlightEvent::Kind::Resume: paused_ = false; break;
    case FlightEvent::Kind::Restart: restart(); break;
  }
}

StepReadings FlightStep::step(const ThrustReadout& thrustReadout) {
  if (paused_) {
    StepReadings readings = last_;
    readings.touchdown.reset();
    return readings;
  }
  const std::uint64_t tick = ticks_++;
  readPosition(state_, camera_);
  const scene::Vector3 top = state_.position;
  if (thrustReadout) {
    thrustReadout(state_.thrust);
  }
  StepReadings readings = poseReadings(top);
  const bool airborne = top.y > kAirborneAboveY;
  if (lastTop_) {
    const double dx = static_cast<double>(top.x) - lastTop_->position.x;
    const double dy = static_cast<double>(top.y) - lastTop_->position.y;
    const double dz = static_cast<double>(top.z) - lastTop_->position.z;
    readings.speed = std::sqrt(dx * dx + dy * dy + dz * dz) * kTicksPerSecond;
    readings.climb = dy * kTicksPerSecond;
    if (lastTop_->airborne && !airborne) {
      readings.touchdown =
          Touchdown{onRunway(top.x, top.z), readings.climb, touchdownGrade(readings.climb), tick};
    }
  }
  lastTop_ = LastTop{top, airborne};
  last_ = readings;

  if (!applyFlightModel(state_, camera_)) {
    lastTop_.reset();  // put back at the start: no move to measure from
  }
  root_.Update();
  return readings;
}

StepReadings FlightStep::poseReadings(const scene::Vector3& position) const {
  StepReadings readings;
  readings.thrust = state_.thrust;
  readings.position = position;
  const Attitude attitude = attitudeOf(camera_.parentFromLocal());
  readings.headingDeg = attitude.headingDeg;
  readings.bankDeg = attitude.bankDeg;
  readings.pitchDeg = attitude.pitchDeg;
  return readings;
}

void FlightStep::restart() {
  restartAtRunway(state_, camera_);
  state_.position = {};
  lastTop_.reset();
  last_ = poseReadings(camera_.GetPosition(nullptr));
}

}  // namespace tarvolo
