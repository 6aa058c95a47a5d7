// SPDX-License-Identifier: MIT
// Entry of the GUI test executables: a private X server, so that focus, real key events
// and screenshots never mix with tests running at the same time, the rest of what the
// program needs of its environment (setTestEnvironment), then one QApplication on it.
#include "process/character_locale.h"
#include "tests/support/private_display.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) {
    return RUN_ALL_TESTS();
  }
  const char* screen = std::getenv(kScreenVariable);
  PrivateDisplay display(screen != nullptr ? screen : kDefaultScreen);
  setenv("DISPLAY", display.name().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setTestEnvironment();
  // As the program starts: a C locale gets UTF-8 characters before Qt can warn about it.
  tarvolo::useUtf8Characters();
  QApplication app(argc, argv);
  const int result = RUN_ALL_TESTS();
  // Once in several hundred runs on a loaded machine, a process whose tests had all passed
  // never finished its teardown (Qt, the OpenGL driver's threads, the X server), until
  // CTest's time-out. The teardown still runs, and a crash in it still shows; a hang is
  // named and ends with the tests' own result.
  const pid_t server = display.pid();
  std::thread([result, server] {
    std::this_thread::sleep_for(std::chrono::seconds(20));
    std::fprintf(stderr, "gui_main: the teardown after the tests hung for 20 s; ending it\n");
    std::fflush(nullptr);
    kill(server, SIGKILL);
    _exit(result);
  }).detach();
  return result;
}
