// SPDX-License-Identifier: MIT
#include "ui/radar.h"

#include "tests/support/paint_counter.h"
#include "tests/support/pictures.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QImage>
#include <QRect>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace tarvolo {

namespace {

// The picture's design size in pixels (1500 x 1455 twips at 15 twips to the pixel).
constexpr int kWidthPixels = 100;
constexpr int kHeightPixels = 97;

const QColor kBack(128, 255, 128);
const QColor kGrey(136, 136, 136);
const QColor kBlack(0, 0, 0);

// The airport mark, radar (49, 46) to (50, 54): X 49 and 50 are columns 49 and 50; radar
// Y 54 is (100 - 54) * 0.97 = 44.62 pixels down (row 44), Y 46 is 52.38 (row 52).
const QRect kAirportMark(QPoint(49, 44), QPoint(50, 52));

/// The aircraft's mark as rows of pixels from the pixel of its point: columns `from` to
/// `to` of the row `row` pixels down.
struct MarkRow {
  int row;
  int from;
  int to;
};

// The mark heading 0 (up the radar): tip 6.5 units ahead, base 2.5 behind and 7 wide, from
// the centre of the point's pixel, a unit a pixel across and 0.97 pixels down; each pixel
// whose centre lies in the triangle. Worked out apart from the program (the pixel centres
// tested against the triangle's edges in Python).
const std::vector<MarkRow> kMarkHeadingUp = {{-6, 0, 0},  {-5, 0, 0},  {-4, 0, 0},
                                             {-3, -1, 1}, {-2, -1, 1}, {-1, -2, 2},
                                             {0, -2, 2},  {1, -2, 2},  {2, -3, 3}};
// Heading 90 (to the right), worked out the same way.
const std::vector<MarkRow> kMarkHeadingRight = {{-3, -2, -2}, {-2, -2, 1}, {-1, -2, 3}, {0, -2, 6},
                                                {1, -2, 3},   {2, -2, 1},  {3, -2, -2}};

/// A picture of the design size filled with the back colour, then `box` in `boxColor` and
/// `mark` in black at the pixel `point`.
QImage expectedPicture(const std::optional<QRect>& box, const QColor& boxColor,
                       const std::optional<QPoint>& point,
                       const std::vector<MarkRow>& mark = kMarkHeadingUp) {
  std::vector<PictureArea> areas;
  if (box) {
    areas.push_back({*box, boxColor});
  }
  if (point) {
    for (const MarkRow& row : mark) {
      areas.push_back({QRect(QPoint(point->x() + row.from, point->y() + row.row),
                             QPoint(point->x() + row.to, point->y() + row.row)),
                       kBlack});
    }
  }
  return paintedPicture({kWidthPixels, kHeightPixels}, kBack, areas);
}

/// Gives `picPos` the radar's design size, coordinate space and back colour.
void makeRadar(PictureBox& picPos) {
  picPos.resize(kWidthPixels, kHeightPixels);
  picPos.setScale(kRadarScale);
  picPos.setBackColor(kBack);
}

class RadarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    makeRadar(picPos);
    if (picPos.devicePixelRatioF() != 1.0) {
      GTEST_SKIP() << "the expected pixels are worked out for a device pixel ratio of 1";
    }
  }

  PictureBox picPos;
};

struct AircraftCase {
  const char* name;
  scene::Vector3 position;
  std::optional<QPoint> pixel;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const AircraftCase& row, std::ostream* out) { *out << row.name; }

// Radar X = x / 50 + 50 is the column; radar Y = z / 50 + 50 lies (100 - Y) * 0.97 pixels
// down from the top.
const AircraftCase kAircraftCases[] = {
    // X 49.65, Y 48.4: (100 - 48.4) * 0.97 = 50.052. Inside the airport mark.
    {"StartPosition", {-17.5f, -59.5f, -80}, QPoint(49, 50)},
    // X 70, Y 80: 20 * 0.97 = 19.4.
    {"FarNorthEast", {1000, -20, 1500}, QPoint(70, 19)},
    // X 10, Y 10: 90 * 0.97 = 87.3.
    {"FarSouthWest", {-2000, 100, -2000}, QPoint(10, 87)},
    // X 99.98, Y 0.5: 99.5 * 0.97 = 96.515, the last row.
    {"GroundCorner", {2499, -59.5f, -2475}, QPoint(99, 96)},
    // X 110: beyond the right edge.
    {"OffThePicture", {3000, -59.5f, 0}, std::nullopt},
};

class RadarAircraftTest : public RadarTest, public ::testing::WithParamInterface<AircraftCase> {};

// Every drawing clears the previous one: after many, one airport mark and one aircraft mark
// remain.
TEST_P(RadarAircraftTest, AfterManyDrawingsOneMarkAndOnePointOnTheBackColor) {
  for (int i = 0; i < 40; ++i) {
    const float offset = static_cast<float>(i);
    drawRadar(picPos, {-2400 + 120 * offset, -59.5f + offset, 2400 - 110 * offset}, 9 * offset);
  }
  drawRadar(picPos, GetParam().position, 0);
  EXPECT_TRUE(samePixels(picPos.image(), expectedPicture(kAirportMark, kGrey, GetParam().pixel)));
}

INSTANTIATE_TEST_SUITE_P(, RadarAircraftTest, ::testing::ValuesIn(kAircraftCases),
                         [](const ::testing::TestParamInfo<AircraftCase>& row) {
                           return std::string(row.param.name);
                         });

TEST_F(RadarTest, DrawingSurvivesRepaints) {
  picPos.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picPos));
  drawRadar(picPos, {1000, -20, 1500}, 0);
  const QImage expected = expectedPicture(kAirportMark, kGrey, QPoint(70, 19));
  for (int repaint = 0; repaint < 2; ++repaint) {
    SCOPED_TRACE("repaint " + std::to_string(repaint));
    picPos.update();
    QApplication::processEvents();
    EXPECT_TRUE(samePixels(picPos.grab().toImage(), expected));
  }
}

// The picture is repainted when a tick's drawing changes it and not when the point stays
// in its pixel (the mark keeps its shape there). Each round draws, then lets the event loop run as
// a tick's dispatch does.
TEST_F(RadarTest, RepaintsOnlyWhenThePointMovesToAnotherPixel) {
  picPos.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picPos));
  PaintCounter counter(picPos);
  auto round = [&](scene::Vector3 position) {
    const int before = counter.paints;
    drawRadar(picPos, position, 0);
    QApplication::processEvents();
    QApplication::processEvents();
    return counter.paints - before;
  };
  // Radar X = x / 50 + 50: x 1000 to 1049 all lie in column 70.
  EXPECT_EQ(round({1000, -20, 1500}), 1) << "the first drawing changes the picture";
  for (float x : {1010.0f, 1025.0f, 1049.0f}) {
    EXPECT_EQ(round({x, -20, 1500}), 0) << "x " << x << " is in the same pixel";
  }
  EXPECT_EQ(round({1050, -20, 1500}), 1) << "x 1050 is the next column";
  EXPECT_TRUE(
      samePixels(picPos.grab().toImage(), expectedPicture(kAirportMark, kGrey, QPoint(71, 19))));
}

// Heading to the right, the mark points right: the exact pixels, in the middle of a pixel and
// near its edges (x 1000 and 1049 lie in column 70, z 1470 and 1520 in row 19).
TEST_F(RadarTest, MarkHeadingRightPointsRight) {
  for (const scene::Vector3 position :
       {scene::Vector3{1025, -20, 1510}, scene::Vector3{1000, -20, 1470},
        scene::Vector3{1049, -20, 1520}}) {
    SCOPED_TRACE(position.x);
    drawRadar(picPos, position, 90);
    EXPECT_TRUE(samePixels(
        picPos.image(), expectedPicture(kAirportMark, kGrey, QPoint(70, 19), kMarkHeadingRight)));
  }
}

// At every whole heading the mark is at least 5 x 5 pixels, holds the point's pixel, and its
// tip reaches farther ahead along the heading than its base reaches behind.
TEST_F(RadarTest, MarkIsAtLeastFiveByFivePixelsAndPointsAlongEveryHeading) {
  const QPoint point(70, 19);
  for (int heading = 0; heading < 360; ++heading) {
    SCOPED_TRACE("heading " + std::to_string(heading));
    drawRadar(picPos, {1025, -20, 1510}, heading);
    const QImage& image = picPos.image();
    QRect box;
    double ahead = -100;
    double behind = -100;
    const double radians = heading * 3.14159265358979323846 / 180;
    for (int row = 0; row < image.height(); ++row) {
      for (int column = 0; column < image.width(); ++column) {
        if (image.pixelColor(column, row) != kBlack) {
          continue;
        }
        box |= QRect(column, row, 1, 1);
        // Radar units from the point's pixel centre: X to the right, Y up (0.97 pixels).
        const double x = column - point.x();
        const double y = (point.y() - row) / 0.97;
        const double along = x * std::sin(radians) + y * std::cos(radians);
        ahead = std::max(ahead, along);
        behind = std::max(behind, -along);
      }
    }
    EXPECT_GE(box.width(), 5);
    EXPECT_GE(box.height(), 5);
    EXPECT_TRUE(box.contains(point));
    EXPECT_EQ(image.pixelColor(point), kBlack);
    // The tip lies 6.5 units ahead, the base 2.5 behind.
    EXPECT_GE(ahead - behind, 1.5) << "ahead " << ahead << ", behind " << behind;
  }
}

// At scale factor 2 the radar is the design's picture at twice the pixels: each pixel of
// the mark and the point is a 2 x 2 block, on screen too.
TEST(RadarScaleTest, AtScaleFactorTwoIsTheDesignPictureAtTwiceThePixels) {
  if (!inChildProcess()) {
    runInChildProcess({{"QT_SCALE_FACTOR", "2"}});
    return;
  }
  PictureBox picPos;
  makeRadar(picPos);
  picPos.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picPos));
  ASSERT_EQ(picPos.devicePixelRatioF(), 2.0);
  for (const AircraftCase& c : kAircraftCases) {
    SCOPED_TRACE(c.name);
    drawRadar(picPos, c.position, 0);
    const QImage design = expectedPicture(kAirportMark, kGrey, c.pixel);
    const QImage doubled =
        design.scaled(design.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    EXPECT_TRUE(samePixels(picPos.image(), doubled));
    picPos.repaint();
    EXPECT_TRUE(samePixels(picPos.grab().toImage(), doubled));
  }
}

}  // namespace

}  // namespace tarvolo
