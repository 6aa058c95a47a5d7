// SPDX-License-Identifier: MIT
#pragma once
// How many files the process may hold open. Qt, its plugins, the OpenGL driver and SDL
// each open some while the program starts; short of them Qt waited for ever on a reply
// that never came, or printed its plugins' complaints.

#include <cstdint>
#include <optional>
#include <string>

namespace tarvolo {

/// Files the program needs open at once: 15 for start-up, flight and the help window on
/// Debian 12 with Mesa's software driver, with room for gamepads and other drivers.
inline constexpr std::uint64_t kOpenFilesNeeded = 64;
/// The soft limit is raised no further than this: select(), which some libraries still
/// use, cannot watch a file numbered above it.
inline constexpr std::uint64_t kOpenFilesWanted = 1024;

/// The soft limit to set for the limits `soft` and `hard` (RLIM_INFINITY counting as
/// unlimited): `soft` when it is kOpenFilesWanted or more, else `hard` up to
/// kOpenFilesWanted.
std::uint64_t raisedOpenFileLimit(std::uint64_t soft, std::uint64_t hard);

/// Raises the process's soft limit of open files (RLIMIT_NOFILE) as raisedOpenFileLimit
/// says. Returns the one line's text (without the program's name) when even the hard
/// limit is below kOpenFilesNeeded or the limit cannot be read or set; nothing otherwise.
std::optional<std::string> raiseOpenFileLimit();

}  // namespace tarvolo
