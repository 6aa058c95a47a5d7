// SPDX-License-Identifier: MIT
#pragma once
// The ways the process ends on a fault that no exception reaches: Qt's fatal messages and
// a broken connection to the X display. Each ends with one line "tarvolo: ..." on standard
// error and status 1, without a core file.

#include <chrono>
#include <string_view>

namespace tarvolo {

/// How long the process waits for standard error to take a line (a pipe nobody reads may
/// never take it) before it goes on without it.
inline constexpr std::chrono::milliseconds kStandardErrorWait{2000};

/// Writes "tarvolo: <text>" as one line on standard error and ends the process at once
/// with status 1, within about kStandardErrorWait even when standard error takes nothing.
/// Safe from any thread. While the canvas captures what the OpenGL driver
/// writes, the line goes to the real standard error and ends with what was captured.
[[noreturn]] void endWithOneLine(std::string_view text);

/// Installs the handler of Qt's messages: a fatal one ends the process as endWithOneLine
/// does, and so does Qt's report of a broken X or Wayland connection (Qt's X11 platform
/// watches its connection itself, and Xlib's own I/O error handler is Qt's). Qt's note on a
/// runtime directory unset or not the user's own of mode 0700 is left out: the program needs
/// none on X11. Until platformStarted, Qt's other messages are held: a failing start then
/// reports them in its one line, a successful one passes them on. Call first in main.
void installFatalReport();

/// Passes the held messages on to standard error as Qt would have written them; later ones
/// go there directly. Call once the application object exists.
void platformStarted();

}  // namespace tarvolo
