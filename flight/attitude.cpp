// SPDX-License-Identifier: MIT
#include "flight/attitude.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>

namespace tarvolo {

namespace {

/// Below this length of the nose's direction over the ground the nose points straight up
/// or down, and the heading is read off the up axis instead.
constexpr double kVerticalNose = 1e-6;

/// The aircraft's symbol on the indicator's face: two wings along the middle and a dot.
constexpr double kWingHalfThickness = 0.05;
constexpr double kWingFrom = 0.2;
constexpr double kWingTo = 0.6;
constexpr double kDotHalfSize = 0.06;
/// The ladder's rungs: short lines across the centre, as thick as about a pixel of the
/// smallest indicator (45 pixels).
constexpr double kRungHalfLength = 0.15;
constexpr double kRungHalfThickness = 0.03;

bool onAircraftSymbol(double x, double y) {
  const bool wing =
      std::abs(y) <= kWingHalfThickness && std::abs(x) >= kWingFrom && std::abs(x) <= kWingTo;
  const bool dot = std::abs(x) <= kDotHalfSize && std::abs(y) <= kDotHalfSize;
  return wing || dot;
}

}  // namespace

Attitude attitudeOf(const glm::mat4& sceneFromCamera) {
  const glm::dvec3 right = glm::normalize(glm::dvec3(sceneFromCamera[0]));
  const glm::dvec3 up = glm::normalize(glm::dvec3(sceneFromCamera[1]));
  const glm::dvec3 forward = glm::normalize(glm::dvec3(sceneFromCamera[2]));
  Attitude attitude;
  attitude.pitchDeg = glm::degrees(std::asin(std::clamp(forward.y, -1.0, 1.0)));
  glm::dvec2 overGround(forward.x, forward.z);
  if (glm::length(overGround) < kVerticalNose) {
    // Pitched up through the vertical the up axis points back, pitched down it points ahead.
    overGround = glm::dvec2(up.x, up.z) * (forward.y > 0 ? -1.0 : 1.0);
  }
  double heading = glm::degrees(std::atan2(overGround.x, overGround.y));
  if (heading < 0) {
    heading += 360;
  }
  attitude.headingDeg = heading >= 360 ? 0 : heading;  // -1e-17 + 360 is 360
  attitude.bankDeg = glm::degrees(std::atan2(-right.y, up.y));
  return attitude;
}

IndicatorFace::IndicatorFace(double bankDeg, double pitchDeg)
    : cosBank_(std::cos(glm::radians(bankDeg))),
      sinBank_(std::sin(glm::radians(bankDeg))),
      horizon_(pitchDeg / kIndicatorPitchRangeDeg),
      rungAbove_((pitchDeg - kIndicatorRungDeg) / kIndicatorPitchRangeDeg),
      rungBelow_((pitchDeg + kIndicatorRungDeg) / kIndicatorPitchRangeDeg) {}

IndicatorShade IndicatorFace::shade(double x, double y) const {
  if (onAircraftSymbol(x, y)) {
    return IndicatorShade::Aircraft;
  }
  // The point along the horizon (to the right when level) and across it (toward the
  // ground); y grows downward, so turning by the bank lifts the horizon's right end.
  const double along = x * cosBank_ - y * sinBank_;
  const double across = x * sinBank_ + y * cosBank_;
  if (std::abs(along) <= kRungHalfLength && (std::abs(across - rungAbove_) <= kRungHalfThickness ||
                                             std::abs(across - rungBelow_) <= kRungHalfThickness)) {
    return IndicatorShade::Rung;
  }
  return across < horizon_ ? IndicatorShade::Sky : IndicatorShade::Ground;
}

}  // namespace tarvolo
