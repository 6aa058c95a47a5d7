// SPDX-License-Identifier: MIT
#include "process/open_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sys/resource.h>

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

}  // namespace

}  // namespace tarvolo
