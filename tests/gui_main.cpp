// SPDX-License-Identifier: MIT
// Entry of the GUI test executables: a private X server, so that focus, real key events
// and screenshots never mix with tests running at the same time, the rest of what the
// program needs of its environment (setTestEnvironment), then one QApplication on it.
#include "process/character_locale.h"
#include "tests/support/private_display.h"
#include "tests/support/teardown_watchdog.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <atomic>
#include <cstdlib>

namespace {

/// Set once the private X server has been reaped, so that the teardown's watchdog no
/// longer kills by its process id.
std::atomic<bool> serverGone{false};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) {
    return RUN_ALL_TESTS();
  }
  int result = 0;
  {
    const char* screen = std::getenv(kScreenVariable);
    PrivateDisplay display(screen != nullptr ? screen : kDefaultScreen);
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setTestEnvironment();
    // As the program starts: a C locale gets UTF-8 characters before Qt can warn about it.
    tarvolo::useUtf8Characters();
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
    // Once in several hundred runs on a loaded machine, a process whose tests had all
    // passed never finished its teardown (Qt, the OpenGL driver's threads, the X server).
    // The teardown still runs, and a crash in it still shows; a hang fails the run, named.
    tarvolo::failIfTeardownHangs(result, display.pid(), serverGone);
  }
  serverGone = true;
  return result;
}
