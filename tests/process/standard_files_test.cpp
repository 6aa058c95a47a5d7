// SPDX-License-Identifier: MIT
// Standard files closed at the start are opened on /dev/null; open ones stay as they are.
#include "process/standard_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarvolo {

namespace {

struct ClosedRow {
  const char* name;
  std::vector<int> closed;
};

const ClosedRow kClosedRows[] = {
    {"Input", {0}}, {"Output", {1}}, {"Error", {2}}, {"All", {0, 1, 2}}, {"OutputAndError", {1, 2}},
    {"None", {}},
};

/// What a child process found after closing `closed` and opening the standard files: 0 when
/// each of 0, 1 and 2 is as it should be, else a code that names the first fault.
int childStatus(const std::vector<int>& closed, dev_t pipeDevice, ino_t pipeNode) {
  struct stat null{};
  if (::stat("/dev/null", &null) != 0) {
    return 10;
  }
  for (const int file : closed) {
    ::close(file);
  }
  if (!openStandardFiles()) {
    return 11;
  }
  for (const int file : {0, 1, 2}) {
    struct stat now{};
    if (::fstat(file, &now) != 0) {
      return 20 + file;  // not open
    }
    const bool wasClosed = std::find(closed.begin(), closed.end(), file) != closed.end();
    if (wasClosed) {
      const int mode = ::fcntl(file, F_GETFL) & O_ACCMODE;
      if (now.st_rdev != null.st_rdev || !S_ISCHR(now.st_mode)) {
        return 30 + file;  // not /dev/null
      }
      if (mode != (file == 0 ? O_RDONLY : O_WRONLY)) {
        return 40 + file;  // the wrong way round
      }
    } else if (now.st_dev != pipeDevice || now.st_ino != pipeNode) {
      return 50 + file;  // an open file was replaced
    }
  }
  if (::fcntl(3, F_GETFD) != -1) {
    return 60;  // a descriptor left over
  }
  return 0;
}

class StandardFilesTest : public ::testing::TestWithParam<ClosedRow> {};

TEST_P(StandardFilesTest, ClosedOnesAreOpenedOnDevNullAndOpenOnesStay) {
  const ClosedRow& row = GetParam();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Every standard file starts as one pipe, so that one replaced is told apart, and
    // nothing else is open above them.
    int ends[2];
    if (::pipe(ends) != 0) {
      ::_exit(12);
    }
    for (const int file : {0, 1, 2}) {
      ::dup2(ends[1], file);
    }
    ::close(ends[0]);
    ::close(ends[1]);
    for (int file = 3; file < 1024; ++file) {
      ::close(file);
    }
    struct stat pipe{};
    ::fstat(1, &pipe);
    ::_exit(childStatus(row.closed, pipe.st_dev, pipe.st_ino));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(, StandardFilesTest, ::testing::ValuesIn(kClosedRows),
                         [](const ::testing::TestParamInfo<ClosedRow>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace

}  // namespace tarvolo
