// SPDX-License-Identifier: MIT
#pragma once
// Tables of calls that must fail: each row a name, a call and the message it must raise.

#include "base/error.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>

namespace tarvolo {

struct ErrorCase {
  const char* name;
  std::function<void()> call;
  const char* message;
};

/// How a row's message is held against the error's: the whole text, or a part of it.
enum class MessageMatch { Whole, Part };

/// The row's call must throw Error with the row's message (all of it, or within it).
inline void expectError(const ErrorCase& c, MessageMatch match) {
  SCOPED_TRACE(c.name);
  try {
    c.call();
    ADD_FAILURE() << "no error raised";
  } catch (const Error& e) {
    if (match == MessageMatch::Whole) {
      EXPECT_STREQ(e.what(), c.message);
    } else {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

/// Each row's call must throw Error with the row's message (all of it, or within it).
inline void expectErrors(std::span<const ErrorCase> cases, MessageMatch match) {
  for (const ErrorCase& c : cases) {
    expectError(c, match);
  }
}

}  // namespace tarvolo
