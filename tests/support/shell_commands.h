// SPDX-License-Identifier: MIT
#pragma once
// Shell commands a test runs to its end: xdotool, xprop, the window system's tools.

#include <string>

/// Runs a shell command (it sees the process's DISPLAY); returns its exit status.
int run(const std::string& command);
/// Runs a shell command and returns what it printed, without the final newline.
std::string output(const std::string& command);
