// SPDX-License-Identifier: MIT
#pragma once
// The GUI test processes' guard on their own end: a teardown (Qt, the OpenGL driver's
// threads, the display server) that does not finish in time fails the run with a line that
// names the test binary and says that its teardown hung, whatever the tests' own result.

#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace tarvolo {

/// How long the teardown after the tests may take (milliseconds) before the run fails.
#ifndef TARVOLO_TEARDOWN_LIMIT_MS
#define TARVOLO_TEARDOWN_LIMIT_MS 20000
#endif

/// Watches the teardown that follows the tests, from now on. Once `TARVOLO_TEARDOWN_LIMIT_MS`
/// have passed, it prints the line, kills `server` (the private display server, SIGKILL)
/// unless `serverGone` says it has already been reaped, removes the private runtime directory
/// (whose destructor would not run) and ends the process with status 1.
/// `testsResult` is what RUN_ALL_TESTS returned, for the line.
inline void failIfTeardownHangs(int testsResult, pid_t server,
                                const std::atomic<bool>& serverGone) {
  std::string which = program_invocation_short_name;
  const std::string filter = ::testing::GTEST_FLAG(filter);
  if (filter != "*") {
    which += " --gtest_filter=" + filter;
  }
  // A copy: the directory's own object may be gone by the time the teardown hangs.
  std::string runtime = privateRuntimeDirectory();
  std::thread([which, testsResult, server, &serverGone, runtime = std::move(runtime)] {
    constexpr int kLimitMs = TARVOLO_TEARDOWN_LIMIT_MS;
    std::this_thread::sleep_for(std::chrono::milliseconds(kLimitMs));
    std::fprintf(stderr,
                 "%s: the teardown after the tests hung for %g s; the run fails (the tests "
                 "themselves %s)\n",
                 which.c_str(), kLimitMs / 1000.0, testsResult == 0 ? "passed" : "failed");
    std::fflush(nullptr);
    if (server > 0 && !serverGone.load()) {
      kill(server, SIGKILL);
    }
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
    _exit(EXIT_FAILURE);
  }).detach();
}

}  // namespace tarvolo
