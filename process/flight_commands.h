// SPDX-License-Identifier: MIT
#pragma once
// The recorded flight read without a window: --check, --track and --plot.

#include "process/command_line.h"

#include <ostream>

namespace tarvolo {

/// Runs `command` and returns the process status. --check prints one line with the final
/// state and whether it equals the recorded one (0 when it does, else 1); --track prints
/// the track as CSV; --plot writes the picture. A recording that cannot be read or flown,
/// and a result that cannot be written, give one line "tarvolo: ..." on `err` and 1.
int runFlightCommand(const FlightCommand& command, std::ostream& out, std::ostream& err);

}  // namespace tarvolo
