// SPDX-License-Identifier: MIT
#include "flight/flight_step.h"

#include "flight/airfield.h"
#include "flight/flight_controls.h"
#include "flight/flight_model.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <cmath>
#include <numbers>

namespace tarvolo {

namespace {

constexpr double kDegreesPerRadian = 180 / std::numbers::pi;

/// A direction of the camera's own axes in its parent's (the scene's) coordinates, widened.
struct Axis {
  double x, y, z;
};

Axis sceneAxis(const scene::Frame& camera, float x, float y, float z) {
  // A w of 0 keeps the camera's translation out, so the result is a direction and not a point.
  const glm::vec4 axis = camera.parentFromLocal() * glm::vec4(x, y, z, 0.0f);
  return {axis.x, axis.y, axis.z};
}

}  // namespace

// Both limits belong to the milder grade: a climb of -1.5 is Smooth, -4.5 is Firm, -4.6 is Hard. A
// climb of zero or above gives no sink and counts as Smooth.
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
      // Only key downs are held back by a pause. A release still goes through, so a key let go
      // while paused does not keep acting after the resume.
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
    // Changed in a copy, so the touchdown is not reported again on each paused call while last_
    // stays as it was.
    StepReadings readings = last_;
    readings.touchdown.reset();
    return readings;
  }
  // The count grows before anything can throw, while a touchdown below carries the number from
  // before the step.
  const std::uint64_t tick = ticks_++;
  readPosition(state_, camera_);
  const scene::Vector3 top = state_.position;
  if (thrustReadout) {
    thrustReadout(state_.thrust);
  }
  StepReadings readings = poseReadings(top);
  const bool airborne = top.y > kAirborneAboveY;
  // Without an earlier position, as on the first tick or after a restart, speed and climb stay 0
  // and no touchdown can be found.
  if (lastTop_) {
    const double dx = static_cast<double>(top.x) - lastTop_->position.x;
    const double dy = static_cast<double>(top.y) - lastTop_->position.y;
    const double dz = static_cast<double>(top.z) - lastTop_->position.z;
    // A move of 0.0625 in z and -0.046875 in y is 0.078125 long: speed 4.6875, climb -2.8125,
    // which would grade as Firm.
    readings.speed = std::sqrt(dx * dx + dy * dy + dz * dz) * kTicksPerSecond;
    readings.climb = dy * kTicksPerSecond;
    // Needs a change from air to ground between two ticks, so rolling on along the ground reports
    // nothing more.
    if (lastTop_->airborne && !airborne) {
      readings.touchdown =
          Touchdown{onRunway(top.x, top.z), readings.climb, touchdownGrade(readings.climb), tick};
    }
  }
  lastTop_ = LastTop{top, airborne};
  last_ = readings;

  // Were the old position kept, the jump back to the start would show up as speed and climb, and
  // perhaps as a touchdown.
  if (!applyFlightModel(state_, camera_)) {
    lastTop_.reset();  // put back at the start: no move to measure from
  }
  root_.Update();
  return readings;
}

// Fills in only what the pose gives; speed, climb and touchdown keep their defaults for step() to
// set.
StepReadings FlightStep::poseReadings(const scene::Vector3& position) const {
  StepReadings readings;
  readings.thrust = state_.thrust;
  readings.position = position;
  const Axis forward = sceneAxis(camera_, 0, 0, 1);
  const Axis right = sceneAxis(camera_, 1, 0, 0);
  const Axis up = sceneAxis(camera_, 0, 1, 0);
  // With x as the first argument, forward along +x gives 90, and along -x gives -90, which becomes
  // 270.
  double heading = std::atan2(forward.x, forward.z) * kDegreesPerRadian;
  if (heading < 0) {
    heading += 360;
  }
  // A tiny negative angle plus 360 rounds to 360; adding 0 turns -0 into 0.
  readings.headingDeg = heading >= 360 ? 0 : heading + 0.0;
  // A lowered right wing has a negative y, hence the minus sign that makes a right bank positive.
  readings.bankDeg = std::atan2(-right.y, up.y) * kDegreesPerRadian;
  // The horizontal length is never negative, which keeps the pitch within -90 to 90.
  readings.pitchDeg = std::atan2(forward.y, std::hypot(forward.x, forward.z)) * kDegreesPerRadian;
  return readings;
}

void FlightStep::restart() {
  restartAtRunway(state_, camera_);
  state_.position = {};
  lastTop_.reset();
  // Refreshed here because a paused step() hands back last_: a restart during a pause then shows
  // the start pose with speed and climb 0.
  last_ = poseReadings(camera_.GetPosition(nullptr));
}

}  // namespace tarvolo
