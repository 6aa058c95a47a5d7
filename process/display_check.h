// SPDX-License-Identifier: MIT
#pragma once
// Before the application object exists: can the Qt platform that Qt would pick show a
// window to a person, and can its display be reached? Qt itself aborts when its platform
// plugin finds no display, and some platforms (offscreen, minimal, vnc) show nothing on a
// screen, so the program asks first and ends with one line instead.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvolo {

/// What decides Qt's platform and its display: the process's arguments and environment.
struct DisplaySettings {
  std::optional<std::string> platformArgument;  ///< -platform NAME
  std::optional<std::string> displayArgument;   ///< -display NAME (read by the xcb platform)
  std::optional<std::string> qpaPlatform;       ///< QT_QPA_PLATFORM
  std::optional<std::string> display;           ///< DISPLAY
  std::optional<std::string> waylandDisplay;    ///< WAYLAND_DISPLAY
  std::optional<std::string> runtimeDirectory;  ///< XDG_RUNTIME_DIR (where Wayland sockets are)
  std::optional<std::string> sessionType;       ///< XDG_SESSION_TYPE
  std::optional<std::string> currentDesktop;    ///< XDG_CURRENT_DESKTOP
  std::optional<std::string> sessionDesktop;    ///< XDG_SESSION_DESKTOP
  std::optional<std::string> scaleFactor;       ///< QT_SCALE_FACTOR
};

/// Tries to reach a display; the program's probe connects for real, tests replace it.
struct DisplayProbe {
  /// True when a connection to the X display `name` can be made.
  std::function<bool(const std::string& name)> canOpenX;
  /// True when a connection to the Wayland display `name` (unset: the default) can be made.
  std::function<bool(const std::optional<std::string>& name)> canOpenWayland;
};

/// The Qt platform names tried in order, without their options ("xcb", "wayland"), as Qt
/// picks them: -platform, else QT_QPA_PLATFORM, else the session type with xcb after it.
std::vector<std::string> platformCandidates(const DisplaySettings& settings);

/// Why QT_SCALE_FACTOR (`scaleFactor`) would let no window show, as one line without the
/// program's name: a value that is no number from 0.01 to 100 (0, -1, nan, inf, "abc").
/// Nothing when it is unset or empty, or such a number.
std::optional<std::string> scaleFactorProblem(const std::optional<std::string>& scaleFactor);

/// Why no window can be shown, as one line without the program's name: the scale factor's
/// problem, or else nothing when the first platform Qt would load is xcb or wayland and its
/// display can be reached.
std::optional<std::string> displayProblem(const DisplaySettings& settings,
                                          const DisplayProbe& probe);

/// Why a screen of `bitsPerPixel` cannot show the program's windows, as one line without the
/// program's name: fewer than 15 (a screen of 256 colours, where Qt cannot paint). Nothing for
/// 15 or more.
std::optional<std::string> screenDepthProblem(int bitsPerPixel);

/// The settings of this process: the values of Qt's -platform and -display as the command
/// line read them, and the environment.
DisplaySettings processDisplaySettings(const std::optional<std::string>& platformArgument,
                                       const std::optional<std::string>& displayArgument);

/// A probe that connects to the display (xcb_connect, wl_display_connect). A Wayland
/// connection is closed at once; an X connection that opened is kept until
/// releaseProbedDisplay, so that an X server that resets when its last client leaves (Xvfb's
/// default, a server started by xinit) does not reset just as Qt connects.
DisplayProbe systemDisplayProbe();

/// Closes the X connection the system probe kept, if any. Call once Qt has its own.
void releaseProbedDisplay();

}  // namespace tarvolo
