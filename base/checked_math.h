// SPDX-License-Identifier: MIT
#pragma once
// Checked arithmetic of the scene, the flight model and the readouts: a value that is
// infinite or not a number, or that does not fit a single, is an error rather than a value.

#include "base/error.h"

#include <cmath>
#include <initializer_list>
#include <string>

namespace tarvolo {

/// `value` itself; throws Error naming `what` when it is infinite or not a number.
inline double requireFinite(double value, const char* what) {
  if (!std::isfinite(value)) {
    throw Error(std::string(what) + " is not a finite number (" + errorNumberText(value) + ")");
  }
  return value;
}

/// Throws Error naming `operation` when one of its arguments `values` is infinite or not a
/// number.
inline void requireFiniteArguments(std::initializer_list<float> values, const char* operation) {
  for (const float v : values) {
    if (!std::isfinite(v)) {
      throw Error(std::string(operation) + ": argument is not a finite number (" +
                  errorNumberText(v) + ")");
    }
  }
}

/// `value` narrowed to single precision, rounding to nearest; throws Error naming
/// `what` when the single would be infinite or not a number.
inline float narrowToSingle(double value, const char* what) {
  // FLT_MAX plus half its ulp: from here on (the tie included, FLT_MAX being odd) the
  // nearest single is infinite. Checking first keeps the cast inside the single range.
  constexpr double kFirstOverflowing = 0x1.ffffffp+127;
  if (!(std::fabs(value) < kFirstOverflowing)) {
    throw Error(std::string(what) + " is not a finite single-precision number (" +
                errorNumberText(value) + ")");
  }
  return static_cast<float>(value);
}

}  // namespace tarvolo
