// SPDX-License-Identifier: MIT
#include "ui/attitude_indicator.h"

#include "tests/support/paint_counter.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <string>

namespace tarvolo {

namespace {

const QColor kSky(0, 255, 255);
const QColor kBlack(0, 0, 0);

/// The colour the face shows at the pixel whose centre lies at (x, y), -1 to 1 each way.
QColor at(const QImage& face, double x, double y) {
  return face.pixelColor(static_cast<int>((x + 1) / 2 * face.width()),
                         static_cast<int>((y + 1) / 2 * face.height()));
}

// The design's indicator, 45 pixels square: the face's points as flight/attitude.h says,
// in the sky's colour of the view, a brown ground and a black aircraft.
TEST(AttitudeIndicatorTest, FaceShowsTheHorizonForTheBankAndPitch) {
  AttitudeIndicator indicator;
  indicator.resize(45, 45);
  if (indicator.devicePixelRatioF() != 1.0) {
    GTEST_SKIP() << "the expected pixels are worked out for a device pixel ratio of 1";
  }
  struct Case {
    const char* name;
    double bankDeg;
    double pitchDeg;
    double x;
    double y;
    QColor expected;
  };
  const QColor ground = AttitudeIndicator::kGroundColor;
  const Case cases[] = {
      {"level: sky on top", 0, 0, 0.8, -0.5, kSky},
      {"level: ground below", 0, 0, 0.8, 0.5, ground},
      {"nose 10 down: ground up to half way", 0, -10, 0.8, -0.4, ground},
      {"nose 10 up: sky down to half way", 0, 10, 0.8, 0.4, kSky},
      {"bank right: the right end rises", 30, 0, 0.8, -0.3, ground},
      {"bank right: the left end sinks", 30, 0, -0.8, 0.3, kSky},
      {"the aircraft in the middle", 30, 5, 0, 0, kBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    indicator.setAttitude(c.bankDeg, c.pitchDeg);
    ASSERT_EQ(indicator.image().size(), QSize(45, 45));
    EXPECT_EQ(at(indicator.image(), c.x, c.y), c.expected);
  }
  EXPECT_NE(ground, kSky);

  // Each pixel shows what its centre shows. The nose 0.2 degrees down puts the horizon
  // 0.01 above the middle: row 22's centre (0) lies below it, row 21's (-0.044) above,
  // while row 22's top edge (-0.022) would still be sky.
  indicator.setAttitude(0, -0.2);
  for (int row = 0; row < 45; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(indicator.image().pixelColor(44, row), row <= 21 ? kSky : ground);
  }
}

// A repaint when the face changes, none when the same attitude is shown again.
TEST(AttitudeIndicatorTest, RepaintsOnlyWhenTheFaceChanges) {
  AttitudeIndicator indicator;
  indicator.resize(45, 45);
  indicator.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&indicator));
  PaintCounter counter(indicator);
  auto shown = [&](double bankDeg, double pitchDeg) {
    const int before = counter.paints;
    indicator.setAttitude(bankDeg, pitchDeg);
    QApplication::processEvents();
    QApplication::processEvents();
    return counter.paints - before;
  };
  EXPECT_EQ(shown(10, 0), 1);
  EXPECT_EQ(shown(10, 0), 0) << "the same attitude";
  EXPECT_EQ(shown(10.0001, 0), 0) << "no pixel changes";
  EXPECT_EQ(shown(-10, 0), 1);
  const QImage grabbed = indicator.grab().toImage();
  EXPECT_EQ(grabbed.convertToFormat(QImage::Format_RGB32), indicator.image());
}

// At scale factor 2 the face is drawn at the device's pixels, not enlarged: 90 pixels
// square, the horizon's edge as sharp.
TEST(AttitudeIndicatorScaleTest, AtScaleFactorTwoTheFaceHasTwiceThePixels) {
  if (!inChildProcess()) {
    runInChildProcess({{"QT_SCALE_FACTOR", "2"}});
    return;
  }
  AttitudeIndicator indicator;
  indicator.resize(45, 45);
  indicator.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&indicator));
  ASSERT_EQ(indicator.devicePixelRatioF(), 2.0);
  indicator.setAttitude(0, 0);
  const QImage& face = indicator.image();
  ASSERT_EQ(face.size(), QSize(90, 90));
  // Level: rows 0 to 44 sky and 45 to 89 ground at the right edge, no blend.
  EXPECT_EQ(face.pixelColor(89, 44), kSky);
  EXPECT_EQ(face.pixelColor(89, 45), AttitudeIndicator::kGroundColor);
}

}  // namespace

}  // namespace tarvolo
