// SPDX-License-Identifier: MIT
#pragma once
// How a message shows text that came from outside (an argument, a variable, another
// library's message): as one line that cannot steer the terminal.

#include <string>
#include <string_view>

namespace tarvolo {

/// `text` with every character that is not printable written out in C's way: "\n", "\r",
/// "\t", "\\" for a backslash, "\x1b" for another control byte or a byte that is not UTF-8,
/// "\u009b" for a control character of UTF-8's C1 range. Printable UTF-8 stays as it is.
std::string echoedText(std::string_view text);

}  // namespace tarvolo
