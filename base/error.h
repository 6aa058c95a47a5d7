// SPDX-License-Identifier: MIT
#pragma once
// The one error type of the program and the one way its messages write a number. Below
// every other layer: the canvas and the program both report their failures with it.

#include <stdexcept>
#include <string>

namespace tarvolo {

/// A failed operation of the program or of its canvas, or a value that cannot be used; the
/// message says what failed and what the system reported.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The shortest text that reads back as `value` ("0.1", "1e+300", "inf", "nan"), for
/// messages.
std::string errorNumberText(double value);
/// The shortest text that reads back as the single `value` ("0.1", "1e-09", "inf"), for
/// messages: a single's digits, not those of the double it widens to.
std::string errorNumberText(float value);

}  // namespace tarvolo
