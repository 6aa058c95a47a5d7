// SPDX-License-Identifier: MIT
#pragma once
// Writing a whole buffer with write(2), for the places that must not go through the C or
// C++ streams: the capture of what the OpenGL driver writes, the line that ends the process.

#include <chrono>
#include <string_view>

namespace tarvolo {

/// Writes all of `bytes` to the file descriptor `file`, going on after a partial write and
/// after a signal that interrupted one; false when the file takes no more (a closed pipe,
/// a full disk, a descriptor not open). Calls nothing but write(2): async-signal-safe.
bool writeAll(int file, std::string_view bytes) noexcept;

/// As writeAll, but gives up once `limit` has passed without the file taking the rest (a
/// pipe nobody reads, a terminal on hold): false then. It waits for room with poll(2) and
/// writes at most PIPE_BUF bytes at a time, which a pipe with room takes without waiting.
/// Calls only poll(2), write(2) and clock_gettime(2): async-signal-safe.
bool writeAllWithin(int file, std::string_view bytes, std::chrono::milliseconds limit) noexcept;

}  // namespace tarvolo
