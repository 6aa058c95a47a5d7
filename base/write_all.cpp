// SPDX-License-Identifier: MIT
#include "base/write_all.h"

#include <cerrno>
#include <unistd.h>

namespace tarvolo {

bool writeAll(int file, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = ::write(file, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;  // a signal came before anything was written
    }
    if (written <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace tarvolo
