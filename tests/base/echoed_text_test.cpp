// SPDX-License-Identifier: MIT
#include "base/echoed_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tarvolo {

namespace {

// A text and the form it must be shown in.
struct Row {
  const char* name;
  // A view carries its own length, so a row written with the `sv` suffix can hold a zero byte that
  // a plain C string would end at.
  std::string_view text;
  const char* shown;
};

using namespace std::string_view_literals;

const Row kRows[] = {
    {"plain text stays", "--bogus :0 wayland-0", "--bogus :0 wayland-0"},
    {"empty stays empty", "", ""},
    {"a newline", "a\nb", "a\\nb"},
    {"a carriage return and a tab", "a\rb\tc", "a\\rb\\tc"},
    {"a backslash is doubled, so what is shown reads back", "C:\\x1b", "C:\\\\x1b"},
    {"a terminal's colour sequence", "\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
    {"a bell and a backspace", "\a\b", "\\x07\\x08"},
    {"the zero byte inside", "a\0b"sv, "a\\x00b"},
    {"delete", "\x7f", "\\x7f"},
    {"UTF-8 letters stay", "Flugh\xc3\xb6he \xe2\x82\xac \xf0\x9f\x9b\xa9",
     "Flugh\xc3\xb6he \xe2\x82\xac \xf0\x9f\x9b\xa9"},
    {"UTF-8's control sequence introducer, U+009B",
     "\xc2\x9b"
     "31m",
     "\\u009b31m"},
    {"UTF-8's first C1 control, U+0080", "\xc2\x80", "\\u0080"},
    {"UTF-8's last C1 control, U+009F", "\xc2\x9f", "\\u009f"},
    {"U+00A0, the first after C1, stays", "\xc2\xa0", "\xc2\xa0"},
    {"a lone byte of Latin-1", "caf\xe9", "caf\\xe9"},
    {"the single byte CSI of 8-bit terminals",
     "\x9b"
     "31m",
     "\\x9b31m"},
    {"a sequence cut short", "\xe2\x82", "\\xe2\\x82"},
    {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
    {"an overlong slash of three bytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
    {"an overlong slash of four bytes", "\xf0\x80\x80\xaf", "\\xf0\\x80\\x80\\xaf"},
    {"an overlong no-break space", "\xe0\x82\xa0", "\\xe0\\x82\\xa0"},
    {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
    {"the last surrogate", "\xed\xbf\xbf", "\\xed\\xbf\\xbf"},
    {"beyond Unicode", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
};

TEST(EchoedText, ShowsWhatIsNotPrintableEscapedAndTheRestAsItIs) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(echoedText(row.text), row.shown);
  }
}

}  // namespace

}  // namespace tarvolo
