// SPDX-License-Identifier: MIT
#include "process/last_flight.h"

#include "base/error.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace tarvolo {

namespace {

/// The process id in a part file's name ("last-flight.tvf.1234.part"), if it is one.
std::optional<pid_t> partFileProcess(std::string_view name) {
  const std::string prefix = std::string(kLastFlightName) + ".";
  constexpr std::string_view kSuffix = ".part";
  // A name passes only as prefix, digits and suffix; the finished flight "last-flight.tvf" lacks
  // the trailing dot of the prefix and stops here.
  if (!name.starts_with(prefix) || !name.ends_with(kSuffix)) {
    return std::nullopt;
  }
  // In "last-flight.tvf.part" the prefix (16 characters) and the suffix (5) share a dot, so 20 -
  // 16 - 5 wraps round to a huge length; substr cuts that to the rest, "part", which then fails as
  // a number.
  const std::string_view digits =
      name.substr(prefix.size(), name.size() - prefix.size() - kSuffix.size());
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  // from_chars stops at the first character that is no digit, so the end test refuses "12x". Zero
  // and negative numbers must not get through: kill() takes them for process groups.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || pid <= 0) {
    return std::nullopt;
  }
  return pid;
}

// Signal 0 is not delivered; kill() only checks that the process exists. EPERM means that it does,
// under another user.
bool running(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

std::string lastFlightFolder() {
  std::string base;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
    base = state;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    base = std::string(home) + "/.local/state";
  } else {
    throw Error("no folder for the last flight: neither XDG_STATE_HOME nor HOME is a path");
  }
  const std::filesystem::path folder = std::filesystem::path(base) / "tarvolo";
  std::error_code error;
  const bool made = std::filesystem::create_directories(folder, error);
  if (error) {
    throw Error("cannot make the folder '" + folder.string() + "': " + error.message());
  }
  // Only a folder made by this call gets the mode; one that was there keeps its own permissions.
  if (made) {
    // The user's state is the user's alone.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
  }
  return folder.string();
}

void keepCutOffFlight(const std::string& folder) {
  std::error_code error;
  std::filesystem::path newest;
  std::filesystem::file_time_type newestTime{};
  std::vector<std::filesystem::path> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const auto pid = partFileProcess(entry.path().filename().string());
    if (!pid || running(*pid) || !entry.is_regular_file(error)) {
      continue;
    }
    left.push_back(entry.path());
    const auto time = entry.last_write_time(error);
    // The first file found is taken whatever its time; a later one replaces it only when strictly
    // newer.
    if (newest.empty() || time > newestTime) {
      newest = entry.path();
      newestTime = time;
    }
  }
  // Renaming and removing wait until the walk is over, so the folder does not change under the
  // iterator.
  for (const std::filesystem::path& part : left) {
    if (part == newest) {
      std::filesystem::rename(part, std::filesystem::path(folder) / kCutOffFlightName, error);
    } else {
      std::filesystem::remove(part, error);
    }
  }
}

}  // namespace tarvolo
