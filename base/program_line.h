// SPDX-License-Identifier: MIT
#pragma once
// The line with which the program says on standard error why it stops or what it refuses:
// "tarvolo: <text>".

#include <string>
#include <string_view>

namespace tarvolo {

/// "tarvolo: ", `text` as echoedText shows it (so that text from outside stays on the one
/// line and cannot steer the terminal), and the newline that ends the line.
std::string programLine(std::string_view text);

}  // namespace tarvolo
