// SPDX-License-Identifier: MIT
#pragma once
// Where every flight in the window is kept without asking: the last flight, in the user's
// state folder.

#include <string>

namespace tarvolo {

/// The last flight's name in its folder.
inline constexpr const char* kLastFlightName = "last-flight.tvf";
/// A flight cut off by a kill, as the next start of the program finds it.
inline constexpr const char* kCutOffFlightName = "last-flight-cut-off.tvf";

/// The folder of the last flight: $XDG_STATE_HOME/tarvolo when XDG_STATE_HOME is an
/// absolute path, else $HOME/.local/state/tarvolo; made (mode 0700) where missing. Throws
/// Error when neither names a place or the folder cannot be made.
std::string lastFlightFolder();

/// Moves the part file of a flight whose program was killed (its process is gone) in
/// `folder` to kCutOffFlightName, replacing an older one, so that such files do not pile
/// up; the newest one wins. Part files of running programs stay.
void keepCutOffFlight(const std::string& folder);

}  // namespace tarvolo
