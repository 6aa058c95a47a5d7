// SPDX-License-Identifier: MIT
// Flying the real main window with real X key events.
#include "canvas/virtual_keys.h"
#include "tests/e2e/live_window.h"
#include "tests/support/readouts.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace tarvolo {

namespace {

TEST(FlyingEndToEnd, HomePressedThreeTimesShowsTheThrust) {
  LiveWindow live;
  ASSERT_TRUE(live.start());
  ASSERT_EQ(live.runTicking("xdotool key Home Home Home"), 0);
  EXPECT_TRUE(live.tickUntil([&] {
    return live.form->thrustLabel().text() == readoutText("Thrust:", "0.009");
  })) << live.form->thrustLabel().text().toStdString();
}

TEST(FlyingEndToEnd, HoldingHomeRollsTheAircraftDownTheRunway) {
  LiveWindow live;
  ASSERT_TRUE(live.start());
  live.ticks(2);
  EXPECT_EQ(live.form->zLabel().text(), QStringLiteral("Z:-80"));
  // Held until the server has repeated it five times, then released.
  ASSERT_EQ(live.runTicking("xdotool keydown Home"), 0);
  EXPECT_TRUE(live.tickUntil([&] { return live.keyDowns[canvas::keys::kHome] >= 6; }));
  ASSERT_EQ(live.runTicking("xdotool keyup Home"), 0);
  ASSERT_TRUE(live.tickUntil([&] { return live.keyUps[canvas::keys::kHome] == 1; }));
  const double thrust = live.form->state().thrust.value_or(0);
  EXPECT_GT(thrust, 0.003 * 5) << "each repeat should have given thrust";
  live.ticks(20);
  const double z = readoutNumber(live.form->zLabel(), "Z:");
  EXPECT_GT(z, -80.0);
  // On the runway at ground level nothing sinks or climbs.
  EXPECT_EQ(live.form->altitudeLabel().text(), QStringLiteral("Alt:0"));
}

TEST(FlyingEndToEnd, CaptionShowsTheFrameRate) {
  LiveWindow live;
  ASSERT_TRUE(live.start());
  live.ticks(30);
  const QString caption = live.form->windowTitle();
  // The decimal separator is the locale's.
  const QString separator = QRegularExpression::escape(QLocale::system().decimalPoint());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+(") + separator + "[0-9]+)? fps$")
                  .match(caption)
                  .hasMatch())
      << caption.toStdString();
}

TEST(FlyingEndToEnd, HeldLeftTurnsTheHeadingLeftAndTheTurnStaysAfterRelease) {
  LiveWindow live;
  ASSERT_TRUE(live.start());
  const AircraftState& state = live.form->state();
  // Held for five ticks or more, then released.
  ASSERT_EQ(live.runTicking("xdotool keydown Left"), 0);
  ASSERT_TRUE(live.tickUntil([&] { return state.yawRate < -0.0045f; }));
  ASSERT_EQ(live.runTicking("xdotool keyup Left"), 0);
  ASSERT_TRUE(live.tickUntil([&] { return live.keyUps[canvas::keys::kLeft] == 1; }));
  EXPECT_EQ(state.turnInput, 0.0f);
  EXPECT_EQ(state.rollRate, 0.0f);
  // Every tick with the key down lowered the turn rate by a thousandth.
  const float yawRate = state.yawRate;
  EXPECT_LT(yawRate, 0.0f);
  EXPECT_EQ(yawRate, static_cast<float>(std::round(static_cast<double>(yawRate) * 1000) / 1000));
  live.ticks(10);
  EXPECT_EQ(state.yawRate, yawRate);
  // On the ground the heading turns about the camera's own up axis by the turn rate each
  // tick: +z toward -x. (How far it has turned in all depends on how many ticks the key
  // was held, which follows the frame rate.)
  auto forward = [&] {
    return live.form->canvasControl().CameraFrame().parentFromLocal() * glm::vec4(0, 0, 1, 0);
  };
  const glm::vec4 before = forward();
  live.ticks(1);
  const glm::vec4 after = forward();
  const double turn = std::remainder(std::atan2(after.x, after.z) - std::atan2(before.x, before.z),
                                     2 * 3.14159265358979);
  EXPECT_NEAR(turn, yawRate, 1e-4);
  EXPECT_NEAR(after.y, 0.0f, 1e-6f);
}

}  // namespace

}  // namespace tarvolo
