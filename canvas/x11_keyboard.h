// SPDX-License-Identifier: MIT
#pragma once
// The canvas's requests to the X server about held keys.

#include <optional>

namespace canvas {

/// How the X server repeats a held key.
struct X11KeyRepeat {
  bool enabled = false;  // keys repeat at all (XKB's RepeatKeys control)
  int delayMs = 0;       // from the press to the first repeat
  int intervalMs = 0;    // between repeats
};

/// Asks the X server, on Qt's connection, how it repeats held keys (XKB controls). None
/// where the window system is not X11 or XKB is missing. Throws Error when the server
/// answers the request with an error.
std::optional<X11KeyRepeat> askKeyRepeat();

/// Asks the X server, on Qt's own connection, to report a held key as repeated presses
/// without a release between them (XKB detectable auto-repeat, a per-client flag).
/// Returns whether the flag is on; false where the window system is not X11 or XKB lacks
/// the flag. Called on the xcb platform only. Throws Error when the server answers the
/// request with an error.
bool askDetectableAutoRepeat();

}  // namespace canvas
