// SPDX-License-Identifier: MIT
#include "ui/picture_box.h"

#include "base/error.h"
#include "tests/support/error_cases.h"
#include "tests/support/pictures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QRect>
#include <QTest>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace tarvolo {

namespace {

// The radar's design size in pixels (1500 x 1455 twips at 15 twips to the pixel), and its
// coordinate space: x 0 to 100 left to right, y 0 to 100 bottom to top.
constexpr QSize kPixels{100, 97};
constexpr PictureScale kScale{0, 100, 100, -100};

const QColor kBack(128, 255, 128);
const QColor kGrey(136, 136, 136);
const QColor kBlack(0, 0, 0);

// The box (49, 46) to (50, 54): x 49 and 50 are columns 49 and 50; y 54 is
// (100 - 54) * 0.97 = 44.62 pixels down (row 44), y 46 is 52.38 (row 52).
const QRect kBox(QPoint(49, 44), QPoint(50, 52));

/// Gives `picPos` the radar's design size, coordinate space and back colour.
void makePicture(PictureBox& picPos) {
  picPos.resize(kPixels);
  picPos.setScale(kScale);
  picPos.setBackColor(kBack);
}

/// Clears, fills kBox in grey and sets the point (70, 80): column 70, 20 * 0.97 = 19.4
/// pixels down (row 19), in black.
void drawBoxAndPoint(PictureBox& picPos) {
  picPos.clear();
  picPos.fillBox(49, 46, 50, 54, kGrey);
  picPos.setPoint(70, 80, kBlack);
}

const QImage& boxAndPointPicture() {
  static const QImage picture =
      paintedPicture(kPixels, kBack, {{kBox, kGrey}, {QRect(70, 19, 1, 1), kBlack}});
  return picture;
}

class PictureBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    makePicture(picPos);
    if (picPos.devicePixelRatioF() != 1.0) {
      GTEST_SKIP() << "the expected pixels are worked out for a device pixel ratio of 1";
    }
  }

  PictureBox picPos;
};

// At any device pixel ratio: the image holds the widget's device pixels, the point covers
// one logical pixel, and a repaint shows the image as it is.
TEST(PictureBoxRatioTest, DrawsAtTheDevicePixelRatio) {
  PictureBox picPos;
  makePicture(picPos);
  picPos.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picPos));
  drawBoxAndPoint(picPos);

  const qreal ratio = picPos.devicePixelRatioF();
  const QImage& image = picPos.image();
  EXPECT_EQ(image.size(), QSize(qRound(kPixels.width() * ratio), qRound(kPixels.height() * ratio)));
  int black = 0;
  for (int row = 0; row < image.height(); ++row) {
    for (int column = 0; column < image.width(); ++column) {
      black += image.pixelColor(column, row) == kBlack ? 1 : 0;
    }
  }
  const int side = std::max(1, qRound(ratio));
  EXPECT_EQ(black, side * side);

  picPos.update();
  QApplication::processEvents();
  EXPECT_TRUE(samePixels(picPos.grab().toImage(), image));
}

TEST_F(PictureBoxTest, BackColorFillsAClearedPicture) {
  drawBoxAndPoint(picPos);
  picPos.clear();
  EXPECT_TRUE(samePixels(picPos.image(), paintedPicture(kPixels, kBack, {})));
}

struct BoxCase {
  const char* name;
  double x1, y1, x2, y2;
  QRect pixels;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const BoxCase& row, std::ostream* out) { *out << row.name; }

const BoxCase kBoxCases[] = {
    {"CornersInEitherOrder", 50, 54, 49, 46, kBox},
    // X -10 to 5 is clipped to columns 0 to 5; Y 110 lies above the top, Y 95 is
    // 5 * 0.97 = 4.85 pixels down (row 4).
    {"ClippedAtTheEdges", -10, 110, 5, 95, QRect(QPoint(0, 0), QPoint(5, 4))},
};

class PictureBoxFillTest : public PictureBoxTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(PictureBoxFillTest, FillsTheBoxBetweenTheCornerPixels) {
  const BoxCase& c = GetParam();
  picPos.fillBox(c.x1, c.y1, c.x2, c.y2, kGrey);
  EXPECT_TRUE(samePixels(picPos.image(), paintedPicture(kPixels, kBack, {{c.pixels, kGrey}})));
}

INSTANTIATE_TEST_SUITE_P(, PictureBoxFillTest, ::testing::ValuesIn(kBoxCases),
                         [](const ::testing::TestParamInfo<BoxCase>& row) {
                           return std::string(row.param.name);
                         });

// A triangle at a point: its corners from the centre of the point's pixel, each pixel whose
// centre lies inside or on an edge filled. On a 10 x 10 picture a unit a pixel (y down), the
// corners (0, 0), (4, 0) and (0, 4) from the centre of pixel (0, 0) cover the centres of the
// pixels with column + row <= 4, the hypotenuse through five of them: 15 pixels.
TEST(PictureBoxTriangleTest, FillsThePixelsWhoseCentresItCoversWhereverThePointLiesInItsPixel) {
  PictureBox picture;
  picture.resize(10, 10);
  picture.setScale({0, 0, 10, 10});
  picture.setBackColor(Qt::white);
  if (picture.devicePixelRatioF() != 1.0) {
    GTEST_SKIP() << "the expected pixels are worked out for a device pixel ratio of 1";
  }
  std::vector<PictureArea> areas;
  for (int row = 0; row <= 4; ++row) {
    areas.push_back({QRect(QPoint(0, row), QPoint(4 - row, row)), kBlack});
  }
  const QImage expected = paintedPicture({10, 10}, Qt::white, areas);
  const std::array<QPointF, 3> corners = {QPointF(0, 0), QPointF(4, 0), QPointF(0, 4)};
  for (const QPointF point : {QPointF(0.5, 0.5), QPointF(0.01, 0.99), QPointF(0.99, 0)}) {
    SCOPED_TRACE(std::to_string(point.x()) + ", " + std::to_string(point.y()));
    picture.clear();
    picture.fillTriangleAt(point.x(), point.y(), corners, kBlack);
    EXPECT_TRUE(samePixels(picture.image(), expected));
  }
  // Off the picture, nothing; corners in a line, nothing.
  const QImage blank = paintedPicture({10, 10}, Qt::white, {});
  for (const QPointF point : {QPointF(-0.5, 5), QPointF(10, 5), QPointF(5, 1e9)}) {
    picture.clear();
    picture.fillTriangleAt(point.x(), point.y(), corners, kBlack);
    EXPECT_TRUE(samePixels(picture.image(), blank));
  }
  picture.fillTriangleAt(5, 5, {QPointF(0, 0), QPointF(2, 2), QPointF(-3, -3)}, kBlack);
  EXPECT_TRUE(samePixels(picture.image(), blank));
}

TEST_F(PictureBoxTest, CoordinateSpaceMustHaveAnExtent) {
  EXPECT_THROW(picPos.setScale({0, 100, 0, -100}), Error);
  EXPECT_THROW(picPos.setScale({0, 100, 100, 0}), Error);
  // The refused spaces left the first one in place.
  drawBoxAndPoint(picPos);
  EXPECT_TRUE(samePixels(picPos.image(), boxAndPointPicture()));
}

struct RefusedCase {
  const char* name;
  std::function<void(PictureBox&)> call;
  const char* message;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const RefusedCase& row, std::ostream* out) { *out << row.name; }

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A refused value's message names every number in the shortest text that reads back as
// the same double: 1e-9 is "1e-09", not "0.000000".
const RefusedCase kRefusedCases[] = {
    {"PointWithNaN", [](PictureBox& p) { p.setPoint(1e-9, kNaN, Qt::black); },
     "setPoint: point (1e-09, nan) is not finite"},
    {"BoxCornerAtInfinity", [](PictureBox& p) { p.fillBox(0, 0, 0.1, -kInf, Qt::black); },
     "fillBox: point (0.1, -inf) is not finite"},
    {"BoxCornerSmall", [](PictureBox& p) { p.fillBox(kInf, 2.5e-7, 0, 0, Qt::black); },
     "fillBox: point (inf, 2.5e-07) is not finite"},
    {"TrianglePointAtInfinity",
     [](PictureBox& p) {
       p.fillTriangleAt(kInf, 0, {QPointF(0, 0), QPointF(1, 0), QPointF(0, 1)}, Qt::black);
     },
     "fillTriangleAt: point (inf, 0) is not finite"},
    {"TriangleCornerWithNaN",
     [](PictureBox& p) {
       p.fillTriangleAt(50, 50, {QPointF(0, 0), QPointF(kNaN, 1), QPointF(0, 1)}, Qt::black);
     },
     "fillTriangleAt: corner (nan, 1) is not finite"},
    {"ScaleValue", [](PictureBox& p) { p.setScale({0, kNaN, 100, -100}); },
     "PictureBox: coordinate space value nan is not finite"},
    {"ScaleWithoutExtent", [](PictureBox& p) { p.setScale({1e-9, 100, 0, -100}); },
     "PictureBox: coordinate space has zero width or height"},
};

class PictureBoxRefusalTest : public PictureBoxTest,
                              public ::testing::WithParamInterface<RefusedCase> {};

// A refused call leaves the picture and its coordinate space as they were.
TEST_P(PictureBoxRefusalTest, RefusesWithAMessageNamingTheValues) {
  drawBoxAndPoint(picPos);
  const RefusedCase& row = GetParam();
  expectError({row.name, [&] { row.call(picPos); }, row.message}, MessageMatch::Whole);
  EXPECT_TRUE(samePixels(picPos.image(), boxAndPointPicture()));
  drawBoxAndPoint(picPos);
  EXPECT_TRUE(samePixels(picPos.image(), boxAndPointPicture()));
}

INSTANTIATE_TEST_SUITE_P(, PictureBoxRefusalTest, ::testing::ValuesIn(kRefusedCases),
                         [](const ::testing::TestParamInfo<RefusedCase>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace

}  // namespace tarvolo
