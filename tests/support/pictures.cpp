// SPDX-License-Identifier: MIT
#include "tests/support/pictures.h"

#include <algorithm>
#include <cstdlib>
#include <string>

::testing::AssertionResult samePixels(const QImage& actualImage, const QImage& expectedImage,
                                      int channelTolerance) {
  const QImage actual = actualImage.convertToFormat(QImage::Format_RGB32);
  const QImage expected = expectedImage.convertToFormat(QImage::Format_RGB32);
  // The loops run over the expected picture's rows and columns and read the actual one at the same
  // places, so unequal sizes must end here. Two null images are both 0 x 0 and agree.
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << "size " << actual.width() << " x " << actual.height() << ", expected "
           << expected.width() << " x " << expected.height();
  }
  int differing = 0;
  int largest = 0;
  std::string first;
  for (int row = 0; row < expected.height(); ++row) {
    const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(row));
    const auto* e = reinterpret_cast<const QRgb*>(expected.constScanLine(row));
    for (int column = 0; column < expected.width(); ++column) {
      // A pixel's distance is that of its worst channel, not the sum: (11, 19, 30) against (10,
      // 20, 30) gives 1.
      const int d = std::max({std::abs(qRed(a[column]) - qRed(e[column])),
                              std::abs(qGreen(a[column]) - qGreen(e[column])),
                              std::abs(qBlue(a[column]) - qBlue(e[column]))});
      largest = std::max(largest, d);
      // The count goes up only past the tolerance, because && skips the increment otherwise. The
      // old value is 0 just once, so the text for the first pixel is built a single time.
      if (d > channelTolerance && differing++ == 0) {
        first = "(" + std::to_string(column) + ", " + std::to_string(row) + ") is " +
                QColor(a[column]).name().toStdString() + ", expected " +
                QColor(e[column]).name().toStdString();
      }
    }
  }
  if (differing > 0) {
    ::testing::AssertionResult failure = ::testing::AssertionFailure()
                                         << differing << " pixels differ";
    if (channelTolerance > 0) {
      failure << " by more than " << channelTolerance << " of 255";
    }
    return failure << "; the first at " << first << "; largest difference " << largest;
  }
  return ::testing::AssertionSuccess();
}

QImage paintedPicture(QSize size, const QColor& back, const std::vector<PictureArea>& areas) {
  QImage image(size, QImage::Format_RGB32);
  for (int row = 0; row < size.height(); ++row) {
    for (int column = 0; column < size.width(); ++column) {
      QColor color = back;
      // There is no break: a later area overwrites an earlier one where they overlap. Areas
      // reaching past the edge are clipped simply because only pixels of the picture are visited.
      for (const PictureArea& area : areas) {
        if (area.pixels.contains(column, row)) {
          color = area.color;
        }
      }
      image.setPixelColor(column, row, color);
    }
  }
  return image;
}
