// SPDX-License-Identifier: MIT
#include "help/help_text.h"
#include "tests/help/help_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tarvolo::help {

namespace {

// Pins down the stored help text: its total length, its line ends, its range of characters, the
// wording of chosen lines and the places of the empty ones. The tests that look at lines take them
// from linesOf, which drops each CR LF and itself fails the test when text follows the last one.
// Each test fetches the text for itself and shares no state with the others, so they can run in
// any order.
TEST(HelpText, Is891CharactersLineEndsIncluded) { EXPECT_EQ(helpText().size(), 891u); }

TEST(HelpText, Is26LinesEachEndedByCrLf) {
  const std::string_view text = helpText();
  // On a text shorter than two characters, size() - 2 would wrap round and substr would throw, so
  // the test stops here first.
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(linesOf(text).size(), 26u);
}

TEST(HelpText, HoldsOnlyPrintableAsciiBesideTheLineEnds) {
  for (const std::string& line : linesOf(helpText())) {
    for (const char c : line) {
      // A byte above 0x7f fails whether char is signed (negative, below 0x20) or unsigned (above
      // 0x7e). A lone CR or LF stays in its line and fails here too.
      EXPECT_TRUE(c >= 0x20 && c <= 0x7e)
          << "character code " << static_cast<int>(c) << " in line \"" << line << "\"";
    }
  }
}

struct LineCase {
  const char* name;
  int number;  // counted from 1
  std::string expected;
};

TEST(HelpText, LinesReadExactly) {
  const LineCase cases[] = {
      {"title", 1, "How to start from the Runway"},
      {"underline of 24 equals signs", 2, std::string(24, '=')},
      {"empty", 3, ""},
      {"ends with one space", 4,
       "Make sure the nose of the plane is pointed exactly on the end of the runway. "},
      {"no trailing space", 7, "thrust <> 1."},
      {"underline of 22 equals signs", 10, std::string(22, '=')},
      {"24 underscores", 14, std::string(24, '_')},
      {"apex of the runway drawing", 15, std::string(20, ' ') + "/|\\"},
      {"foot of the runway drawing", 16, std::string(18, ' ') + "/  |  \\"},
      {"ends with one space before the wrap", 20,
       "to +/- 0.6. If you almost hit the runway, put your nose up to the horizon, and "},
      {"underline of 5 equals signs", 24, "====="},
      {"last line", 26, "On the radar you can see: your position; and the airport's position."},
  };
  const std::vector<std::string> lines = linesOf(helpText());
  // The rows index up to lines[25], so a shorter text has to stop the test before the loop.
  ASSERT_EQ(lines.size(), 26u);
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lines[static_cast<std::size_t>(c.number - 1)], c.expected) << "line " << c.number;
  }
}

TEST(HelpText, EmptyLinesAreExactlyTheBlankOnes) {
  const std::vector<std::string> lines = linesOf(helpText());
  ASSERT_EQ(lines.size(), 26u);
  const std::vector<int> emptyLines = {3, 8, 11, 13, 17, 22, 25};
  std::vector<int> found;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) found.push_back(static_cast<int>(i + 1));
  }
  EXPECT_EQ(found, emptyLines);
}

}  // namespace

}  // namespace tarvolo::help
