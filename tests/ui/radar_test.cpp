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

/// A picture of the design size filled with the back colour, then `box` in `boxColor` and
/// the pixel `point` in black.
QImage expectedPicture(const std::optional<QRect>& box, const QColor& boxColor,
                       const std::optional<QPoint>& point) {
  std::vector<PictureArea> areas;
  if (box) {
    areas.push_back({*box, boxColor});
  }
  if (point) {
    areas.push_back({QRect(*point, QSize(1, 1)), kBlack});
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

// Every drawing clears the previous one: after many, one mark and one point remain.
TEST_P(RadarAircraftTest, AfterManyDrawingsOneMarkAndOnePointOnTheBackColor) {
  for (int i = 0; i < 40; ++i) {
    const float offset = static_cast<float>(i);
    drawRadar(picPos, {-2400 + 120 * offset, -59.5f + offset, 2400 - 110 * offset});
  }
  drawRadar(picPos, GetParam().position);
  EXPECT_TRUE(samePixels(picPos.image(), expectedPicture(kAirportMark, kGrey, GetParam().pixel)));
}

INSTANTIATE_TEST_SUITE_P(, RadarAircraftTest, ::testing::ValuesIn(kAircraftCases),
                         [](const ::testing::TestParamInfo<AircraftCase>& row) {
                           return std::string(row.param.name);
                         });

TEST_F(RadarTest, DrawingSurvivesRepaints) {
  picPos.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picPos));
  drawRadar(picPos, {1000, -20, 1500});
  const QImage expected = expectedPicture(kAirportMark, kGrey, QPoint(70, 19));
  for (int repaint = 0; repaint < 2; ++repaint) {
    SCOPED_TRACE("repaint " + std::to_string(repaint));
    picPos.update();
    QApplication::processEvents();
    EXPECT_TRUE(samePixels(picPos.grab().toImage(), expected));
  }
}

// The picture is repainted when a tick's drawing changes it and not when the point stays
// in its pixel. Each round draws, then lets the event loop run as a tick's dispatch does.
TEST_F(RadarTest, RepaintsOnlyWhenThePointMovesToAnotherPixel) {
  picPos.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picPos));
  PaintCounter counter(picPos);
  auto round = [&](scene::Vector3 position) {
    const int before = counter.paints;
    drawRadar(picPos, position);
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
    drawRadar(picPos, c.position);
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
