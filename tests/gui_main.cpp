// SPDX-License-Identifier: MIT
// Entry of the GUI test executables: a private X server, so that focus, real key events
// and screenshots never mix with tests running at the same time, then one QApplication
// on it.
#include "tests/support/private_display.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// Qt, D-Bus and Mesa keep allocations until the process ends, some of them in modules
// already unloaded by then. Leaks are still checked in every test without a window, and
// in the leak run of tests/leaks, which ends through a normal return.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) {
    return RUN_ALL_TESTS();
  }
  const char* screen = std::getenv(kScreenVariable);
  PrivateDisplay display(screen != nullptr ? screen : kDefaultScreen);
  setenv("DISPLAY", display.name().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
