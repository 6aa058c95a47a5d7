// SPDX-License-Identifier: MIT
#include "process/character_locale.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <string>

namespace tarvolo {

namespace {

// The categories LC_ALL stands for, but the character type.
constexpr const char* kOtherCategories[] = {
    "LC_NUMERIC", "LC_TIME",    "LC_COLLATE",   "LC_MONETARY",    "LC_MESSAGES",      "LC_PAPER",
    "LC_NAME",    "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

bool isUtf8(const char* codeset) {
  return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0;
}

}  // namespace

void useUtf8Characters() {
  std::setlocale(LC_ALL, "");
  if (isUtf8(nl_langinfo(CODESET)) || std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
    return;
  }
  // Qt applies the environment's locale again (setlocale(LC_ALL, "")): LC_ALL would win
  // over LC_CTYPE there, so its value moves to each other category.
  if (const char* all = std::getenv("LC_ALL"); all != nullptr && *all != '\0') {
    const std::string value = all;
    for (const char* category : kOtherCategories) {
      setenv(category, value.c_str(), 1);
    }
    unsetenv("LC_ALL");
  }
  setenv("LC_CTYPE", "C.UTF-8", 1);
}

}  // namespace tarvolo
