// SPDX-License-Identifier: MIT
// A GUI test process whose one test passes and whose teardown then hangs: the run must fail
// with the line that says so (teardown_watchdog_check.sh).
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

/// Never finishes its destruction, as a teardown stuck in a driver's thread would not.
struct HangsAtExit {
  ~HangsAtExit() {
    for (;;) {
      pause();
    }
  }
};

TEST(TeardownHang, PassesThenHangsInTheTeardown) {
  static HangsAtExit hangs;
  SUCCEED();
}

}  // namespace
