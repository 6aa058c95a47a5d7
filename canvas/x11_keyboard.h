#pragma once
// The canvas's request to the X server about held keys.

namespace canvas {

/// Asks the X server, on Qt's own connection, to report a held key as repeated presses
/// without a release between them (XKB detectable auto-repeat, a per-client flag).
/// Returns whether the flag is on; false where the window system is not X11 or XKB lacks
/// the flag. Called on the xcb platform only. Throws Error when the server answers the
/// request with an error.
bool askDetectableAutoRepeat();

}  // namespace canvas
