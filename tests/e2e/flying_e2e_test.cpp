// Flying the real main window with real X key events.
#include "tests/e2e/live_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QRegularExpression>

#include <cstring>

namespace {

double readout(const QLabel& label, const char* prefix) {
  const QString text = label.text();
  EXPECT_TRUE(text.startsWith(QLatin1String(prefix))) << text.toStdString();
  return text.mid(static_cast<qsizetype>(std::strlen(prefix))).toDouble();
}

TEST(FlyingEndToEnd, HomePressedThreeTimesShowsTheThrust) {
  LiveWindow live;
  ASSERT_TRUE(live.start());
  ASSERT_EQ(live.runTicking("xdotool key Home Home Home"), 0);
  EXPECT_TRUE(live.tickUntil([&] { return live.form->thrustLabel().text() == QStringLiteral("Thrust:0.009"); }))
      << live.form->thrustLabel().text().toStdString();
}

TEST(FlyingEndToEnd, HoldingHomeRollsTheAircraftDownTheRunway) {
  LiveWindow live;
  ASSERT_TRUE(live.start());
  live.ticks(2);
  EXPECT_EQ(live.form->zLabel().text(), QStringLiteral("Z:-80"));
  ASSERT_EQ(live.runTicking("xdotool keydown Home && sleep 1.5 && xdotool keyup Home"), 0);
  const double thrust = live.form->state().thrust.value_or(0);
  EXPECT_GT(thrust, 0.003 * 5) << "the held key should have repeated";
  live.ticks(20);
  const double z = readout(live.form->zLabel(), "Z:");
  EXPECT_GT(z, -80.0);
  // On the runway at ground level nothing sinks or climbs.
  EXPECT_EQ(live.form->altitudeLabel().text(), QStringLiteral("Alt:0"));
}

TEST(FlyingEndToEnd, CaptionShowsTheFrameRate) {
  LiveWindow live;
  ASSERT_TRUE(live.start());
  live.ticks(30);
  const QString caption = live.form->windowTitle();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+(\\.[0-9]+)? fps$")).match(caption).hasMatch())
      << caption.toStdString();
}

TEST(FlyingEndToEnd, ArrowKeysTurnAndPitchOnTheGround) {
  LiveWindow live;
  ASSERT_TRUE(live.start());
  ASSERT_EQ(live.runTicking("xdotool key Left"), 0);
  live.ticks(5);
  // One Left press: the turn rate fell by 0.001 and stays after the release.
  EXPECT_EQ(live.form->state().yawRate, -0.001f);
  EXPECT_EQ(live.form->state().turnInput, 0.0f);
  ASSERT_EQ(live.runTicking("xdotool keydown Up && sleep 0.3 && xdotool keyup Up"), 0);
  EXPECT_EQ(live.form->state().pitchInput, 0.0f);
}

}  // namespace
