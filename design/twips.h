// SPDX-License-Identifier: MIT
#pragma once
// Window designs give places and sizes in twips (1/1440 inch); both windows turn them into
// Qt device-independent pixels (1/96 inch) here: 15 twips to the pixel. Qt's scaling
// carries other display densities.

#include <QRect>

namespace tarvolo {

/// A design length in twips as device-independent pixels.
constexpr int pixelsFromTwips(int twips) { return twips / 15; }

/// A design rectangle given in twips, as device-independent pixels.
constexpr QRect rectFromTwips(int leftTwips, int topTwips, int widthTwips, int heightTwips) {
  return {pixelsFromTwips(leftTwips), pixelsFromTwips(topTwips), pixelsFromTwips(widthTwips),
          pixelsFromTwips(heightTwips)};
}

}  // namespace tarvolo
