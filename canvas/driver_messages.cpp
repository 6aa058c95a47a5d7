// SPDX-License-Identifier: MIT
#include "canvas/driver_messages.h"

#include "base/write_all.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ranges>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace canvas {

namespace {

// The capture that is on, as its two descriptors: the real standard error's duplicate and
// the file that takes what is written. Whoever takes `saved` first gives standard error
// back: the capture's finish, or a report that ends the process.
std::atomic<int> activeSaved{-1};
std::atomic<int> activeCapture{-1};
std::string activeDoing;  // written before the descriptors are published

std::string readAll(int file) {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(file, buffer, sizeof buffer, at);
    if (got <= 0) {
      break;
    }
    text.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
  return text;
}

std::string joinedLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (const auto piece : std::views::split(text, '\n')) {
    const std::string_view line(piece.begin(), piece.end());
    if (!line.empty() && std::ranges::find(lines, line) == lines.end()) {
      lines.push_back(line);
    }
  }
  // views::join puts nothing between the lines, and join_with is not in GCC 12's library.
  std::string joined;
  for (const std::string_view line : lines) {
    joined.append(joined.empty() ? "" : "; ").append(line);
  }
  return joined;
}

}  // namespace

DriverMessages::DriverMessages(std::string doing) {
  std::fflush(stderr);
  // An anonymous file in memory: nothing is written to a disk.
  capture_ = ::memfd_create("tarvolo-driver-messages", MFD_CLOEXEC);
  if (capture_ < 0) {
    return;
  }
  saved_ = ::dup(STDERR_FILENO);
  if (saved_ < 0 || ::dup2(capture_, STDERR_FILENO) < 0) {
    if (saved_ >= 0) {
      ::close(saved_);
    }
    ::close(capture_);
    capture_ = saved_ = -1;
    return;
  }
  activeDoing = std::move(doing);
  activeCapture.store(capture_);
  activeSaved.store(saved_);
}

DriverMessages::~DriverMessages() { finish(true); }

std::string DriverMessages::finish(bool handOn) {
  if (capture_ < 0) {
    return {};
  }
  std::fflush(stderr);
  int saved = saved_;
  if (activeSaved.compare_exchange_strong(saved, -1)) {
    activeCapture.store(-1);
    ::dup2(saved_, STDERR_FILENO);
  }
  ::close(saved_);
  const std::string text = readAll(capture_);
  ::close(capture_);
  capture_ = saved_ = -1;
  if (handOn) {
    tarvolo::writeAll(STDERR_FILENO, text);
  }
  return joinedLines(text);
}

std::string DriverMessages::takeBeforeTheEnd() {
  const int saved = activeSaved.exchange(-1);
  if (saved < 0) {
    return {};
  }
  const int capture = activeCapture.exchange(-1);
  ::dup2(saved, STDERR_FILENO);
  const std::string reported = capture >= 0 ? joinedLines(readAll(capture)) : std::string();
  std::string text = activeDoing;
  if (!reported.empty()) {
    text += (text.empty() ? "" : "; ") + std::string("the driver reported: ") + reported;
  }
  return text;
}

}  // namespace canvas
