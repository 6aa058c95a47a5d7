// SPDX-License-Identifier: MIT
#pragma once
// A process's resident memory, for tests that check it stays flat or comes back.

#include <algorithm>
#include <chrono>
#include <deque>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace tarvolo {

/// One field of /proc/PID/status that counts kB ("VmRSS", "RssAnon", ...), in bytes; -1
/// where /proc does not say.
inline long long statusBytes(long long pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const std::string prefix = field + ":";
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(prefix, 0) == 0) {
      return std::stoll(line.substr(prefix.size())) * 1024;
    }
  }
  return -1;
}

/// Resident memory of process `pid` now, bytes (VmRSS); -1 where /proc does not say.
inline long long residentBytes(long long pid) { return statusBytes(pid, "VmRSS"); }

/// This process's resident memory now, bytes (VmRSS); -1 where /proc does not say.
inline long long residentBytes() { return residentBytes(getpid()); }

/// Anonymous resident memory of process `pid` now, bytes (RssAnon): what the process itself
/// allocated (its heap, its threads' stacks, the OpenGL driver's buffers). Not the pages of
/// the files it maps, which the kernel takes away under other processes' memory pressure and
/// brings back at the next use, nor shared memory (the X server's images): on a loaded
/// machine those come and go with the load, not with the program. -1 where /proc does not say.
inline long long anonymousBytes(long long pid) { return statusBytes(pid, "RssAnon"); }

/// How anonymousBytes is watched until it settles: sampled every kSettleInterval, settled
/// once kSettleSamples samples in a row lie within kSettleSpread of each other.
inline constexpr std::chrono::milliseconds kSettleInterval{100};
inline constexpr int kSettleSamples = 10;
inline constexpr long long kSettleSpread = 1LL << 20;  // 1 MiB

/// Process `pid`'s anonymous resident memory once it has settled (its last frames drawn, its
/// freed buffers handed back, on a loaded machine later than on an idle one): the least of
/// the settled samples, or of the last kSettleSamples when `deadline` passes first. -1 where
/// /proc does not say.
inline long long settledAnonymousBytes(long long pid,
                                       std::chrono::seconds deadline = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  std::deque<long long> samples;
  while (true) {
    const long long now = anonymousBytes(pid);
    if (now < 0) {
      return -1;
    }
    samples.push_back(now);
    if (samples.size() > static_cast<std::size_t>(kSettleSamples)) {
      samples.pop_front();
    }
    const auto [least, most] = std::minmax_element(samples.begin(), samples.end());
    if ((samples.size() == static_cast<std::size_t>(kSettleSamples) &&
         *most - *least <= kSettleSpread) ||
        std::chrono::steady_clock::now() >= end) {
      return *least;
    }
    std::this_thread::sleep_for(kSettleInterval);
  }
}

}  // namespace tarvolo
