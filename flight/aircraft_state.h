// SPDX-License-Identifier: MIT
#pragma once
// The flight variables, shared by the tick loop, the key handlers and the instruments.

#include "scene/scene.h"

#include <optional>

namespace tarvolo {

/// The aircraft's flight variables; one instance, held by the main window.
struct AircraftState {
  /// Scene units per tick along the camera's own z axis; unset until the first Home.
  std::optional<double> thrust;
  /// -1, 0 or +1: how the turn rate changes every tick.
  float turnInput = 0;
  /// Radians per tick; written only by the flight model.
  float yawRate = 0;
  /// Radians per tick about the camera's own forward axis, while airborne.
  float rollRate = 0;
  /// A hundred times the pitch per tick, radians.
  float pitchInput = 0;
  /// The camera's position in scene coordinates, read at the top of each tick.
  scene::Vector3 position{};
};

/// A number that may be unset, as used in arithmetic and comparisons: unset counts as 0.
inline double valueOrZero(const std::optional<double>& number) { return number.value_or(0.0); }

}  // namespace tarvolo
