// SPDX-License-Identifier: MIT
#pragma once
// The canvas reports its failures in the program's one error type (base/error.h); within the
// canvas it is spelled Error.

#include "base/error.h"

namespace canvas {

using tarvolo::Error;

}  // namespace canvas
