// SPDX-License-Identifier: MIT
#include "process/open_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/resource.h>

namespace tarvolo {

std::uint64_t raisedOpenFileLimit(std::uint64_t soft, std::uint64_t hard) {
  if (soft >= kOpenFilesWanted) {
    return soft;
  }
  // With a soft limit of 256, a hard limit of 4096 gives 1024 and one of 512 gives 512. The outer
  // max keeps the result from falling below `soft`.
  return std::max(soft, std::min(hard, kOpenFilesWanted));
}

std::optional<std::string> raiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    return std::string("cannot read the limit of open files: ") + std::strerror(errno);
  }
  const rlim_t raised = raisedOpenFileLimit(limit.rlim_cur, limit.rlim_max);
  if (raised != limit.rlim_cur) {
    limit.rlim_cur = raised;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
      return std::string("cannot raise the limit of open files: ") + std::strerror(errno);
    }
  }
  // By now the soft limit is at least the smaller of the hard limit and 1024, so falling short of
  // 64 means that the hard limit itself is too low.
  if (limit.rlim_cur < kOpenFilesNeeded) {
    return "too few open files allowed: the hard limit (ulimit -Hn) is " +
           std::to_string(limit.rlim_max) + ", the program needs " +
           std::to_string(kOpenFilesNeeded);
  }
  return std::nullopt;
}

}  // namespace tarvolo
