// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace tarvolo::help {

/// The help window's flying instructions, exactly as stored: 26 lines of printable
/// ASCII, each ended by CR LF (891 characters in all).
std::string_view helpText();

}  // namespace tarvolo::help
