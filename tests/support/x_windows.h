// SPDX-License-Identifier: MIT
#pragma once
// The windows and pixels of the test process's X display, as xdotool and the X server see
// them, and a window manager's close request.

#include <QColor>
#include <QPoint>
#include <QRect>

#include <string>

/// The id of the first visible window whose name matches the regular expression,
/// waiting up to `seconds`; empty if none appeared.
std::string waitForWindow(const std::string& namePattern, double seconds = 20);
/// The window's place and size on the screen.
QRect windowGeometry(const std::string& windowId);
/// The colour of one screen pixel, as the X server holds it.
QColor screenPixel(QPoint point);
/// Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
void requestClose(const std::string& windowId);
