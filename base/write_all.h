// SPDX-License-Identifier: MIT
#pragma once
// Writing a whole buffer with write(2), for the places that must not go through the C or
// C++ streams: the capture of what the OpenGL driver writes, the line that ends the process.

#include <string_view>

namespace tarvolo {

/// Writes all of `bytes` to the file descriptor `file`, going on after a partial write and
/// after a signal that interrupted one; false when the file takes no more (a closed pipe,
/// a full disk, a descriptor not open). Calls nothing but write(2): async-signal-safe.
bool writeAll(int file, std::string_view bytes) noexcept;

}  // namespace tarvolo
