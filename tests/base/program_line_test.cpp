// SPDX-License-Identifier: MIT
#include "base/program_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tarvolo {

namespace {

using namespace std::string_view_literals;

// A message and the complete line made from it, prefix and newline included.
struct Row {
  const char* name;
  std::string_view text;
  const char* line;
};

// The newline inside '--bo\ngus' comes out as a backslash and an n, so the one real newline is the
// last character and a message cannot pass for two lines.
const Row kRows[] = {
    {"a plain message", "cannot write to standard output",
     "tarvolo: cannot write to standard output\n"},
    {"text from outside stays on the one line", "unknown option '--bo\ngus'",
     "tarvolo: unknown option '--bo\\ngus'\n"},
    {"a terminal's colour sequence is shown, not obeyed", "no style '\x1b[31mred'",
     "tarvolo: no style '\\x1b[31mred'\n"},
    {"the zero byte does not end it", "a\0b"sv, "tarvolo: a\\x00b\n"},
    {"UTF-8 letters stay", "Flugh\xc3\xb6he", "tarvolo: Flugh\xc3\xb6he\n"},
};

// Compares the whole line, so a missing or doubled final newline fails too.
TEST(ProgramLine, IsThePrefixTheEchoedTextAndOneNewline) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(programLine(row.text), row.line);
  }
}

}  // namespace

}  // namespace tarvolo
