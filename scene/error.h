// SPDX-License-Identifier: MIT
#pragma once
// The scene and the canvas report their failures in the program's one error type
// (base/error.h); within their namespace it is spelled Error.

#include "base/error.h"

namespace canvas {

using tarvolo::Error;

}  // namespace canvas
