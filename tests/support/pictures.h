// SPDX-License-Identifier: MIT
#pragma once
// Pictures for tests: comparing two pixel by pixel, and painting an expected one.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

#include <vector>

/// Compares `actual` with `expected` pixel by pixel (both read as 32-bit RGB): they agree
/// when they have the same size and no colour channel of any pixel differs by more than
/// `channelTolerance` (0 to 255). A failure says how many pixels differ, the first of
/// them (by rows from the top left) with both colours, and the largest difference.
::testing::AssertionResult samePixels(const QImage& actual, const QImage& expected,
                                      int channelTolerance = 0);

/// One area of an expected picture: the pixels of `pixels` in `color`.
struct PictureArea {
  QRect pixels;
  QColor color;
};

/// A 32-bit RGB picture of `size` filled with `back`, then each area in turn over it,
/// clipped to the picture; set pixel by pixel.
QImage paintedPicture(QSize size, const QColor& back, const std::vector<PictureArea>& areas);
