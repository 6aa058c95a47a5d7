// SPDX-License-Identifier: MIT
#pragma once
// The scene reports its failures in the program's one error type (base/error.h); within the
// scene it is spelled Error.

#include "base/error.h"

namespace scene {

using tarvolo::Error;

}  // namespace scene
