// SPDX-License-Identifier: MIT
#pragma once
// What the X server Qt is connected to says of OpenGL and of the canvas's windows, asked on
// Qt's own connection.

#include <optional>
#include <string>

namespace canvas {

/// On X11 (xcb), the display's name (":1") when its server offers no GLX: Qt's OpenGL has
/// no way to draw there. Nothing on other window systems or where GLX is offered.
std::optional<std::string> displayWithoutGlx();

/// On X11 (xcb), true when the X server no longer has the window `id` (another client
/// destroyed it, or one of its ancestors). False on other window systems and while it exists.
bool x11WindowGone(unsigned long id);

}  // namespace canvas
