// SPDX-License-Identifier: MIT
#pragma once
// The window icon: the icon theme's, else the installed 64 px picture found beside the
// binary, so the icon shows without the hicolor theme's index and from any prefix.

#include <QIcon>

namespace tarvolo {

/// The program's icon; needs the application object.
QIcon programIcon();

}  // namespace tarvolo
