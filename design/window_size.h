// SPDX-License-Identifier: MIT
#pragma once
// The bound on a top-level window's size. Any X client may resize another client's window,
// whatever its size hints say, and Qt then paints a window image of the full size
// (65535 x 65535 pixels is 17 GB); a window larger than all screens together cannot be
// seen whole anyway. And where a window opens: on the screen, however small the screen.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>

namespace tarvolo {

/// The largest size a top-level window keeps, device-independent pixels: the area of all
/// screens together (`desktop`), but never less than the window's design size.
constexpr QSize windowSizeLimit(QSize desktop, QSize design) { return desktop.expandedTo(design); }

/// True when `size` is larger than `limit` on either side.
constexpr bool exceeds(QSize size, QSize limit) {
  return size.width() > limit.width() || size.height() > limit.height();
}

/// Where a top-level window opens: its client area, device-independent pixels. The size is
/// `design` where it fits with the window frame (`frame`, the window manager's margins; none
/// before it has framed the window) in `available` (the screen's area for windows), else
/// shrunk to fit, never below `minimum`. The frame is centred in `available`; where it is
/// larger, its top or left edge lies on `available`'s, so that the title bar stays on it.
constexpr QRect openingPlace(QRect available, QSize design, QMargins frame, QSize minimum) {
  const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
  const QSize client = design.boundedTo(available.size() - frameSize).expandedTo(minimum);
  QRect outer(QPoint(0, 0), client + frameSize);
  outer.moveCenter(available.center());
  outer.moveTopLeft(
      QPoint(std::max(outer.left(), available.left()), std::max(outer.top(), available.top())));
  return outer.marginsRemoved(frame);
}

}  // namespace tarvolo
