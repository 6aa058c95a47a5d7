// SPDX-License-Identifier: MIT
#pragma once
// The bound on a top-level window's size. Any X client may resize another client's window,
// whatever its size hints say, and Qt then paints a window image of the full size
// (65535 x 65535 pixels is 17 GB); a window larger than all screens together cannot be
// seen whole anyway.

#include <QSize>

namespace tarvolo {

/// The largest size a top-level window keeps, device-independent pixels: the area of all
/// screens together (`desktop`), but never less than the window's design size.
constexpr QSize windowSizeLimit(QSize desktop, QSize design) { return desktop.expandedTo(design); }

/// True when `size` is larger than `limit` on either side.
constexpr bool exceeds(QSize size, QSize limit) {
  return size.width() > limit.width() || size.height() > limit.height();
}

}  // namespace tarvolo
