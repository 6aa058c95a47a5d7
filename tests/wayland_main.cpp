// SPDX-License-Identifier: MIT
// Entry of the Wayland test executables: a private Weston compositor (headless backend),
// then one QApplication on it with Qt's wayland platform and no X display at all.
#include "process/character_locale.h"
#include "tests/support/private_wayland.h"
#include "tests/support/teardown_watchdog.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

/// Set once Weston has been reaped, so that the teardown's watchdog no longer kills by its
/// process id.
std::atomic<bool> compositorGone{false};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) {
    return RUN_ALL_TESTS();
  }
  try {
    setTestEnvironment();
    int status = 0;
    {
      PrivateWaylandCompositor compositor;
      setenv("XDG_RUNTIME_DIR", compositor.runtimeDirectory().c_str(), 1);
      setenv("WAYLAND_DISPLAY", compositor.socket().c_str(), 1);
      setenv("QT_QPA_PLATFORM", "wayland", 1);
      unsetenv("DISPLAY");
      {
        // As the program starts: a C locale gets UTF-8 characters before Qt can warn about it.
        tarvolo::useUtf8Characters();
        QApplication app(argc, argv);
        status = RUN_ALL_TESTS();
        // A teardown that hangs fails the run, named (tests/support/teardown_watchdog.h).
        tarvolo::failIfTeardownHangs(status, compositor.pid(), compositorGone);
      }
      if (status != 0) {
        std::fprintf(stderr, "Weston's log:\n%s\n", compositor.log().c_str());
      }
    }
    compositorGone = true;
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
