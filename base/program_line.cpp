// SPDX-License-Identifier: MIT
#include "base/program_line.h"

#include "base/echoed_text.h"

namespace tarvolo {

// Builds one message line: only the text is escaped, not the closing newline.
std::string programLine(std::string_view text) { return "tarvolo: " + echoedText(text) + '\n'; }

}  // namespace tarvolo
