// SPDX-License-Identifier: MIT
#pragma once
// The instrument strip along the main window's left edge grows with the window in whole
// steps, so that its readouts stay legible on a large screen: at twice the design's client
// area both ways it is drawn at twice the design's size, and so on. Below that it is
// exactly the design.

#include "design/twips.h"

#include <QRect>
#include <QSize>

#include <algorithm>

namespace tarvolo {

/// The main window's client area at the design size, pixels (11325 x 4365 twips).
inline constexpr QSize kDesignClientSize{pixelsFromTwips(11325), pixelsFromTwips(4365)};

/// How many times its design size the strip is drawn in a client area of `client` pixels:
/// the most whole design client areas that fit across and down, at least 1.
constexpr int stripZoom(QSize client) {
  return std::max(1, std::min(client.width() / kDesignClientSize.width(),
                              client.height() / kDesignClientSize.height()));
}

/// A place of the strip given in twips at the design size, in pixels at `zoom`.
constexpr QRect zoomedPlace(int leftTwips, int topTwips, int widthTwips, int heightTwips,
                            int zoom) {
  const QRect design = rectFromTwips(leftTwips, topTwips, widthTwips, heightTwips);
  return {design.x() * zoom, design.y() * zoom, design.width() * zoom, design.height() * zoom};
}

}  // namespace tarvolo
