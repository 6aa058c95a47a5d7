// SPDX-License-Identifier: MIT
#include "tests/support/private_display.h"

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Forks a child that becomes Xvfb, then blocks on a pipe until the server writes the display
// number it picked, so name_ is ready when the constructor returns. The destructor ends that same
// process through pid_.
PrivateDisplay::PrivateDisplay(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const std::string delay = std::to_string(kAutoRepeatDelayMs);
  const std::string interval = std::to_string(kAutoRepeatIntervalMs);
  pid_ = fork();
  if (pid_ < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    // The server goes with the test process, even when that one crashes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    // Xvfb's own messages would only clutter the test output.
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
      dup2(devNull, STDERR_FILENO);
    }
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-dpi", "96",
           "+extension", "GLX", "-ardelay", delay.c_str(), "-arinterval", interval.c_str(),
           "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
    // Reached only when execlp fails; exiting closes the child's write end, so the parent reads no
    // number and throws.
    _exit(127);
  }
  // While the parent held its own write end, the read below could never see end of file if Xvfb
  // died.
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') {
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    throw std::runtime_error("Xvfb did not start");
  }
  // Xvfb writes "12" and a newline, giving ":12".
  name_ = ":" + number;
}

PrivateDisplay::~PrivateDisplay() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Reaps the server, so it has exited and leaves no zombie.
    waitpid(pid_, nullptr, 0);
  }
}
