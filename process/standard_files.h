// SPDX-License-Identifier: MIT
#pragma once
// Standard input, output and error may be closed when the program starts (a launcher or a
// service manager can start it so). The first file opened afterwards would take the free
// number: the X connection became descriptor 2, and the capture of the driver's messages,
// which replaces descriptor 2, then cut the program off its display.

namespace tarvolo {

/// Opens /dev/null on each of descriptors 0, 1 and 2 that is not open (reading for 0,
/// writing for 1 and 2); open ones are left alone. Call first in main, before any library
/// opens a file. False when /dev/null cannot be opened.
bool openStandardFiles() noexcept;

}  // namespace tarvolo
