// SPDX-License-Identifier: MIT
#include "process/standard_files.h"

#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace tarvolo {

bool openStandardFiles() noexcept {
  for (const int file : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(file, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    // open(2) takes the lowest free number, and the lower ones are open by now: this one.
    if (::open("/dev/null", file == STDIN_FILENO ? O_RDONLY : O_WRONLY) != file) {
      return false;
    }
  }
  return true;
}

}  // namespace tarvolo
