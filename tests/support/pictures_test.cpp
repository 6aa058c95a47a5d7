// SPDX-License-Identifier: MIT
#include "tests/support/pictures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the two picture helpers on small pictures. paintedPicture is first held against a table
// of pixels written out by hand; the later tests then use it to build both sides of each
// comparison, so they depend on it being right. The failure messages of samePixels are compared as
// whole strings, so a change to its wording has to be made here as well.
const QColor kBack(10, 20, 30);

TEST(PicturesTest, PaintsTheAreasInTurnOverTheBackColor) {
  // The blue area covers columns 2 to 6 and rows 1 to 5, so it runs past the picture's edge and
  // also overlaps the red one at (2, 1): clipping and painting order are both put to the test.
  const QImage picture =
      paintedPicture({4, 3}, kBack, {{QRect(1, 0, 2, 2), Qt::red}, {QRect(2, 1, 5, 5), Qt::blue}});
  const QRgb b = qRgb(10, 20, 30), r = qRgb(255, 0, 0), u = qRgb(0, 0, 255);
  const QRgb expected[3][4] = {{b, r, r, b}, {b, r, u, u}, {b, b, u, u}};
  ASSERT_EQ(picture.size(), QSize(4, 3));
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      EXPECT_EQ(picture.pixel(column, row), expected[row][column]) << column << ", " << row;
    }
  }
}

struct ComparisonCase {
  const char* name;
  QColor changed;  // the colour of the pixel (2, 1) in the actual picture
  int tolerance;
  const char* failure;  // none: the pictures agree
};

// The second row is off by 1 in both red and green and still agrees at tolerance 1, which shows
// that channels are judged singly and not added up.
const ComparisonCase kComparisonCases[] = {
    {"Same", kBack, 0, nullptr},
    {"OneStepWithinTolerance", QColor(11, 19, 30), 1, nullptr},
    {"OneStepExact", QColor(10, 20, 31), 0,
     "1 pixels differ; the first at (2, 1) is #0a141f, expected #0a141e; largest difference 1"},
    {"TwoStepsBeyondTolerance", QColor(10, 22, 29), 1,
     "1 pixels differ by more than 1 of 255; the first at (2, 1) is #0a161d, expected #0a141e; "
     "largest difference 2"},
};

TEST(PicturesTest, SamePixelsComparesEachChannelWithTheTolerance) {
  const QImage expected = paintedPicture({4, 3}, kBack, {});
  for (const ComparisonCase& c : kComparisonCases) {
    SCOPED_TRACE(c.name);
    const QImage actual = paintedPicture({4, 3}, kBack, {{QRect(2, 1, 1, 1), c.changed}});
    const ::testing::AssertionResult result = samePixels(actual, expected, c.tolerance);
    if (c.failure == nullptr) {
      EXPECT_TRUE(result) << result.message();
    } else {
      EXPECT_FALSE(result);
      EXPECT_EQ(std::string(result.message()), c.failure);
    }
  }
}

TEST(PicturesTest, SamePixelsCountsEveryDifferingPixelAndNamesTheFirst) {
  const QImage expected = paintedPicture({4, 3}, kBack, {});
  // White covers 3 x 2 = 6 pixels, and the second area puts the back colour at (3, 2) again,
  // leaving 5. The largest difference comes from red: 255 - 10 = 245.
  const QImage actual =
      paintedPicture({4, 3}, kBack, {{QRect(1, 1, 3, 2), Qt::white}, {QRect(3, 2, 1, 1), kBack}});
  EXPECT_EQ(std::string(samePixels(actual, expected).message()),
            "5 pixels differ; the first at (1, 1) is #ffffff, expected #0a141e; largest difference "
            "245");
}

TEST(PicturesTest, SamePixelsRefusesAnotherSize) {
  // Both pictures have 12 pixels, so only a check of width and height can tell them apart.
  const ::testing::AssertionResult result =
      samePixels(paintedPicture({4, 3}, kBack, {}), paintedPicture({3, 4}, kBack, {}));
  EXPECT_FALSE(result);
  EXPECT_EQ(std::string(result.message()), "size 4 x 3, expected 3 x 4");
}

}  // namespace
