// SPDX-License-Identifier: MIT
#pragma once
// This process's resident memory, for tests that check it stays flat or comes back.

#include <fstream>
#include <string>

namespace tarvolo {

/// Resident memory now, bytes (VmRSS); -1 where /proc does not say.
inline long long residentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) {
      return std::stoll(line.substr(6)) * 1024;
    }
  }
  return -1;
}

}  // namespace tarvolo
