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
    // The lower numbers are open by now, so open() takes this one; dup2 makes sure of it.
    const int opened = ::open("/dev/null", file == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened < 0) {
      return false;
    }
    if (opened != file) {
      const bool moved = ::dup2(opened, file) == file;
      ::close(opened);
      if (!moved) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace tarvolo
