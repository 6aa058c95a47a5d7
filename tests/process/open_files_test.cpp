// SPDX-License-Identifier: MIT
#include "process/open_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace tarvolo {

namespace {

struct Row {
  const char* name;
  std::uint64_t soft;
  std::uint64_t hard;
  std::uint64_t raised;
};

constexpr std::uint64_t kUnlimited = RLIM_INFINITY;

const Row kRows[] = {
    {"a shell's ulimit -n 10 under a desktop's hard limit", 10, 524288, 1024},
    {"a soft limit of 1024 stays", 1024, 524288, 1024},
    {"a higher soft limit stays", 4096, 524288, 4096},
    {"raised only as far as the hard limit", 10, 100, 100},
    {"a hard limit of 10 leaves 10", 10, 10, 10},
    {"an unlimited hard limit", 256, kUnlimited, 1024},
    {"an unlimited soft limit stays", kUnlimited, kUnlimited, kUnlimited},
};

TEST(OpenFiles, TheSoftLimitIsRaisedTowardTheHardOneUpTo1024) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(raisedOpenFileLimit(row.soft, row.hard), row.raised);
  }
}

// The process's own limits, set in a child process (a hard limit cannot be raised again):
// what the program needs, 64 files, is enough; one fewer is the one line.
struct ProcessRow {
  const char* name;
  rlim_t soft;
  rlim_t hard;
  std::optional<std::string> line;
};

const ProcessRow kProcessRows[] = {
    {"a hard limit of the 64 files needed", 10, 64, std::nullopt},
    {"a soft and hard limit of 64", 64, 64, std::nullopt},
    {"a hard limit of 63", 10, 63,
     "too few open files allowed: the hard limit (ulimit -Hn) is 63, the program needs 64"},
};

/// In the child: sets the limits of `row`, starts as the program does and ends with status
/// 0 when the one line is what `row` expects.
[[noreturn]] void startWithLimits(const ProcessRow& row) {
  const rlimit limit{row.soft, row.hard};
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
    std::fputs("setrlimit failed", stderr);
    _exit(2);
  }
  const std::optional<std::string> line = raiseOpenFileLimit();
  if (line != row.line) {
    std::fputs(line.value_or("no line").c_str(), stderr);
    _exit(1);
  }
  _exit(0);
}

TEST(OpenFiles, TheProcessStartsWithTheFilesItNeedsAndNotWithFewer) {
  for (const ProcessRow& row : kProcessRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EXIT(startWithLimits(row), ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace

}  // namespace tarvolo
