// SPDX-License-Identifier: MIT
// A locale whose character encoding is not UTF-8 gets UTF-8 characters before Qt starts,
// so that Qt has nothing to warn about, while numbers read as the user's locale has them.
#include "process/character_locale.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <langinfo.h>
#include <ostream>
#include <string>
#include <unistd.h>

namespace tarvolo {

namespace {

struct LocaleRow {
  const char* name;
  // The locale variables the user has; nullptr leaves one unset.
  const char* lcAll;
  const char* lcNumeric;
  const char* lang;
  const char* numeric;  // what LC_NUMERIC is afterwards
  const char* decimalPoint;
};

const LocaleRow kLocaleRows[] = {
    {"NoneSet", nullptr, nullptr, nullptr, "C", "."},
    {"AllC", "C", nullptr, nullptr, "C", "."},
    // LC_ALL wins over LC_NUMERIC, and goes on winning.
    {"AllCOverNumeric", "C", "C.UTF-8", nullptr, "C", "."},
    {"LangPosix", nullptr, nullptr, "POSIX", "C", "."},
    // A locale that is not installed leaves the C locale.
    {"LangNotInstalled", nullptr, nullptr, "xx_XX.UTF-8", "C", "."},
    {"NumericOfItsOwn", nullptr, "C.UTF-8", "C", "C.UTF-8", "."},
    {"AlreadyUtf8", nullptr, nullptr, "C.UTF-8", "C.UTF-8", "."},
};

void PrintTo(const LocaleRow& row, std::ostream* out) { *out << row.name; }

class CharacterLocaleTest : public ::testing::TestWithParam<LocaleRow> {};

void setOrUnset(const char* variable, const char* value) {
  if (value != nullptr) {
    setenv(variable, value, 1);
  } else {
    unsetenv(variable);
  }
}

// The user's locale variables, then the program's start; anything on standard error (Qt's
// warning, or a wrong result written here) fails the row. Run in a child process.
[[noreturn]] void startAsTheProgramDoes(const LocaleRow& row) {
  for (const char* variable :
       {"LC_CTYPE", "LC_MESSAGES", "LC_COLLATE", "LC_TIME", "LC_MONETARY", "LANGUAGE"}) {
    unsetenv(variable);
  }
  setOrUnset("LC_ALL", row.lcAll);
  setOrUnset("LC_NUMERIC", row.lcNumeric);
  setOrUnset("LANG", row.lang);
  useUtf8Characters();
  static int argc = 1;
  static char name[] = "character_locale_test";
  static char* argv[] = {name, nullptr};
  const QCoreApplication app(argc, argv);
  const std::string codeset = nl_langinfo(CODESET);
  const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
  const std::string point = std::localeconv()->decimal_point;
  if (codeset != "UTF-8" || numeric != row.numeric || point != row.decimalPoint) {
    std::fprintf(stderr, "codeset %s, LC_NUMERIC %s, decimal point '%s'\n", codeset.c_str(),
                 numeric.c_str(), point.c_str());
  }
  std::fflush(stderr);
  ::_exit(0);
}

TEST_P(CharacterLocaleTest, QtStartsWithUtf8CharactersAndTheUsersNumbersWithoutAWord) {
  EXPECT_EXIT(startAsTheProgramDoes(GetParam()), ::testing::ExitedWithCode(0), "^$");
}

INSTANTIATE_TEST_SUITE_P(, CharacterLocaleTest, ::testing::ValuesIn(kLocaleRows),
                         [](const ::testing::TestParamInfo<LocaleRow>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace

}  // namespace tarvolo
