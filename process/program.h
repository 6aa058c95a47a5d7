// SPDX-License-Identifier: MIT
#pragma once
// The top level of the program: runs its whole life and reports a failure to the user.

#include <functional>
#include <iostream>
#include <ostream>

namespace tarvolo {

/// Runs `life` (the main window's Form_Load) and returns the process status: 0 when it
/// returns; 1 when it throws, after the line "tarvolo: <message>" on `err` and an error
/// message box with the message, which waits until it is dismissed.
int runProgram(const std::function<void()>& life, std::ostream& err = std::cerr);

}  // namespace tarvolo
