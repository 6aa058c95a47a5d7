// SPDX-License-Identifier: MIT
#pragma once
// Whether the X server Qt is connected to offers OpenGL at all (the GLX extension), asked
// on Qt's own connection.

#include <optional>
#include <string>

namespace canvas {

/// On X11 (xcb), the display's name (":1") when its server offers no GLX: Qt's OpenGL has
/// no way to draw there. Nothing on other window systems or where GLX is offered.
std::optional<std::string> displayWithoutGlx();

}  // namespace canvas
