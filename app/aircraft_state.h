#pragma once
// The flight variables, shared by the tick loop, the key handlers and the instruments.

#include "canvas/scene.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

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
  canvas::Vector3 position{};
};

/// A number that may be unset, as used in arithmetic and comparisons: unset counts as 0.
inline double valueOrZero(const std::optional<double>& number) {
  return number.value_or(0.0);
}

/// Shortest round-trip text of `value` ("inf", "nan", "1e+300"), for error messages.
inline std::string errorNumberText(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

/// `value` itself; throws canvas::Error naming `what` when it is infinite or not a number.
inline double requireFinite(double value, const char* what) {
  if (!std::isfinite(value)) {
    throw canvas::Error(std::string(what) + " is not a finite number (" + errorNumberText(value) + ")");
  }
  return value;
}

/// `value` narrowed to single precision, rounding to nearest; throws canvas::Error naming
/// `what` when the single would be infinite or not a number.
inline float narrowToSingle(double value, const char* what) {
  // FLT_MAX plus half its ulp: from here on (the tie included, FLT_MAX being odd) the
  // nearest single is infinite. Checking first keeps the cast inside the single range.
  constexpr double kFirstOverflowing = 0x1.ffffffp+127;
  if (!(std::fabs(value) < kFirstOverflowing)) {
    throw canvas::Error(std::string(what) + " is not a finite single-precision number (" +
                        errorNumberText(value) + ")");
  }
  return static_cast<float>(value);
}
