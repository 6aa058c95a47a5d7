// SPDX-License-Identifier: MIT
#pragma once
// Another X client may destroy a top-level window of ours outright (XDestroyWindow, as
// `xdotool windowclose` does) instead of asking it to close. Qt does not report that; the
// watch here does, so that the program can end as a close would end it.

#include <QWidget>

#include <functional>

namespace canvas {

/// Calls `destroyed` inside the event dispatch once `window`'s native X window has been
/// destroyed by someone other than Qt. Never calls it on other window systems. The watch
/// lasts as long as `window`.
void watchNativeDestruction(QWidget& window, std::function<void()> destroyed);

}  // namespace canvas
