// SPDX-License-Identifier: MIT
// What the process writes on standard error during a capture: kept as one line for a
// report, and handed on unchanged when asked.
#include "canvas/driver_messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace canvas {

namespace {

using namespace std::string_view_literals;

/// Standard error sent to a file in memory while it lives, so that what a capture hands on
/// can be read back.
class StandardErrorInMemory {
 public:
  // Both descriptors are opened before the body redirects anything; a dup taken after the dup2
  // would save the memory file instead of the real standard error.
  StandardErrorInMemory()
      : file_(::memfd_create("tarvolo-test-stderr", MFD_CLOEXEC)), saved_(::dup(STDERR_FILENO)) {
    // Text still buffered from before goes to the real standard error, not into the memory file.
    std::fflush(stderr);
    ::dup2(file_, STDERR_FILENO);
  }
  ~StandardErrorInMemory() {
    // Flushed while descriptor 2 still is the memory file, so that late text does not leak into
    // the restored one.
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    ::close(file_);
  }
  // A copy would restore and close the same descriptors a second time.
  StandardErrorInMemory(const StandardErrorInMemory&) = delete;
  StandardErrorInMemory& operator=(const StandardErrorInMemory&) = delete;

  std::string written() const {
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
      // Descriptor 2 is a duplicate of file_ and shares its offset. pread leaves that offset
      // alone, so reading back does not move the place where the next write lands.
      const ssize_t got = ::pread(file_, buffer, sizeof buffer, at);
      if (got <= 0) {
        return text;
      }
      text.append(buffer, static_cast<std::size_t>(got));
      at += got;
    }
  }

 private:
  int file_;
  int saved_;
};

struct Row {
  const char* name;
  std::string_view written;
  std::string_view joined;
};

// A repeated line is dropped even when others stand between, as "a b a b c" gives "a; b; c". Whole
// lines are compared, so "a" after "ab" is kept.
const Row kRows[] = {
    {"one line", "libGL error: failed to load driver: swrast\n",
     "libGL error: failed to load driver: swrast"},
    {"lines joined, the last without its newline", "MESA: error: one\nMESA: error: two",
     "MESA: error: one; MESA: error: two"},
    {"empty lines left out", "\n\na\n\n\nb\n\n", "a; b"},
    {"a line written again left out", "a\nb\na\nb\nc\n", "a; b; c"},
    {"a line that only begins as another is kept", "ab\na\n", "ab; a"},
    {"nothing", "", ""},
    {"only a newline", "\n", ""},
    {"spaces and a zero byte stay", " a \0b\n"sv, " a \0b"sv},
};

TEST(DriverMessages, FinishJoinsTheLinesWrittenMeanwhile) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    // Must come before the capture, which then finds the memory file as standard error; being
    // destroyed in reverse order, the capture also goes first.
    const StandardErrorInMemory standardError;
    DriverMessages capture;
    // Written straight to the descriptor, past the stdio buffers, so a capture that only replaced
    // a C or C++ stream would miss it.
    ASSERT_EQ(::write(STDERR_FILENO, row.written.data(), row.written.size()),
              static_cast<ssize_t>(row.written.size()));
    EXPECT_EQ(capture.finish(false), row.joined);
    // With false, nothing may reach the standard error that was there before the capture.
    EXPECT_EQ(standardError.written(), "");
  }
}

TEST(DriverMessages, HandingOnWritesWhatWasWrittenUnchanged) {
  const std::string_view written =
      "qt.glx: no matching FBConfig\n\nqt.glx: no matching FBConfig\nend";
  const StandardErrorInMemory standardError;
  DriverMessages capture;
  ASSERT_EQ(::write(STDERR_FILENO, written.data(), written.size()),
            static_cast<ssize_t>(written.size()));
  // Joining affects the returned report alone: the repeated line and the empty one are gone here,
  // yet the text handed on below still has both, and gains no newline after "end".
  EXPECT_EQ(capture.finish(true), "qt.glx: no matching FBConfig; end");
  EXPECT_EQ(standardError.written(), written);
}

}  // namespace

}  // namespace canvas
