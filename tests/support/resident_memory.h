// SPDX-License-Identifier: MIT
#pragma once
// A process's resident memory, for tests that check it stays flat or comes back.

#include <fstream>
#include <string>
#include <unistd.h>

namespace tarvolo {

/// Resident memory of process `pid` now, bytes (VmRSS); -1 where /proc does not say.
inline long long residentBytes(long long pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) {
      return std::stoll(line.substr(6)) * 1024;
    }
  }
  return -1;
}

/// This process's resident memory now, bytes (VmRSS); -1 where /proc does not say.
inline long long residentBytes() { return residentBytes(getpid()); }

}  // namespace tarvolo
