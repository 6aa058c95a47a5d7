// SPDX-License-Identifier: MIT
#pragma once
// The one error type of the program: a failed operation, with a message that says what
// failed and what the system reported.

#include <stdexcept>

namespace canvas {

/// A failed scene, canvas or program operation, or a value that cannot be used.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace canvas
