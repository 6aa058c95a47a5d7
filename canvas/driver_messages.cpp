// SPDX-License-Identifier: MIT
#include "canvas/driver_messages.h"

#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

namespace canvas {

// Diverts the descriptor of standard error into a file in memory and later reads it back as one
// line. Working on the descriptor, not the stream, also catches libraries that write to it
// directly. A capture_ of -1 means that nothing is diverted, because the set-up failed or finish
// has already run; finish then returns an empty string.
DriverMessages::DriverMessages() {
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
  }
}

DriverMessages::~DriverMessages() { finish(true); }

std::string DriverMessages::finish(bool handOn) {
  if (capture_ < 0) {
    return {};
  }
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    // pread takes its own offset, since the file's position stands behind the text written.
    const ssize_t got = ::pread(capture_, buffer, sizeof buffer, at);
    if (got <= 0) {
      break;
    }
    text.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
  ::close(capture_);
  capture_ = saved_ = -1;
  if (handOn) {
    // One write may take only part of the text.
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t written = ::write(STDERR_FILENO, text.data() + at, text.size() - at);
      if (written <= 0) {
        break;
      }
      at += static_cast<std::size_t>(written);
    }
  }
  std::string joined;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    // Drops empty lines.
    if (end > start) {
      joined += (joined.empty() ? "" : "; ") + text.substr(start, end - start);
    }
    start = end + 1;
  }
  return joined;
}

}  // namespace canvas
