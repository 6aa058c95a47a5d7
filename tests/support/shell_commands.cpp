// SPDX-License-Identifier: MIT
#include "tests/support/shell_commands.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  // A shell ended by a signal has no exit status, so the result is then -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
      text += buffer;
    }
    pclose(pipe);
  }
  // Strips every newline at the end: "7\n\n" becomes "7". No output, or a pipe that did not open,
  // gives an empty string.
  while (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  return text;
}
