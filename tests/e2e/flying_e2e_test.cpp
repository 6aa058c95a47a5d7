// SPDX-License-Identifier: MIT
// Flying the real main window with real X key events.
#include "input/key_table.h"
#include "tests/e2e/live_window.h"
#include "tests/support/named_child.h"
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
    return namedChild<QLabel>(*live.form, "Label4").text() == readoutText("Thrust:", "0.009");
  })) << namedChild<QLabel>(*live.form, "Label4").text().toStdString();
}

TEST(FlyingEndToEnd, HoldingHomeRollsTheAircraftDownTheRunway) {
  LiveWindow live;
  ASSERT_TRUE(live.start());
  live.ticks(2);
  EXPECT_EQ(namedChild<QLabel>(*live.form, "Label3").text(), QStringLiteral("Z:-80"));
  // Held until the server has repeated it five times, then released.
  ASSERT_EQ(live.runTicking("xdotool keydown Home"), 0);
  EXPECT_TRUE(live.tickUntil([&] { return live.keyDowns[keys::kHome] >= 6; }));
  ASSERT_EQ(live.runTicking("xdotool keyup Home"), 0);
  ASSERT_TRUE(live.tickUntil([&] { return live.keyUps[keys::kHome] == 1; }));
  const double thrust = live.form->state().thrust.value_or(0);
  EXPECT_GT(thrust, 0.003 * 5) << "each repeat should have given thrust";
  live.ticks(20);
  const double z = readoutNumber(namedChild<QLabel>(*live.form, "Label3"), "Z:");
  EXPECT_GT(z, -80.0);
  // On the runway at ground level nothing sinks or climbs.
  EXPECT_EQ(namedChild<QLabel>(*live.form, "Label2").text(), QStringLiteral("Alt:0"));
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
  ASSERT_TRUE(live.tickUntil([&] { return live.keyUps[keys::kLeft] == 1; }));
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

// Home once, then Down held until the nose is past vertical: with so little thrust the sink
// then points up and grows with the height until the height would overflow. The aircraft
// is put back at the runway start instead, and the flight goes on.
TEST(FlyingEndToEnd, LoopingUpsideDownPutsTheAircraftBackAtTheRunwayStartAndFlightGoesOn) {
  LiveWindow live;
  ASSERT_TRUE(live.start());
  const AircraftState& state = live.form->state();
  const scene::Frame& camera = live.form->canvasControl().CameraFrame();
  ASSERT_EQ(live.runTicking("xdotool key Home"), 0);
  ASSERT_TRUE(live.tickUntil([&] { return state.thrust.has_value(); }));
  ASSERT_EQ(live.runTicking("xdotool keydown Down"), 0);
  // The nose well past vertical (forward points backward and up, at 143 degrees or more), so
  // the sink climbs at 3.7 % a tick or more.
  EXPECT_TRUE(live.tickUntil([&] { return camera.parentFromLocal()[2].z < -0.8f; }, 60));
  ASSERT_EQ(live.runTicking("xdotool keyup Down"), 0);
  ASSERT_TRUE(live.tickUntil([&] { return live.keyUps[keys::kDown] == 1; }));
  ASSERT_TRUE(live.tickUntil([&] { return state.position.y > 1e37f; }, 120))
      << "the height should have grown toward the single range; y " << state.position.y;
  ASSERT_TRUE(
      live.tickUntil([&] { return state.position.y == -59.5f && state.position.z == -80.0f; }, 60))
      << "never put back; y " << state.position.y;
  EXPECT_EQ(state.position.x, -17.5f);
  EXPECT_FALSE(state.thrust.has_value());
  EXPECT_EQ(namedChild<QLabel>(*live.form, "Label4").text(), QStringLiteral("Thrust:"));
  // The flight goes on: Home moves it down the runway again.
  ASSERT_EQ(live.runTicking("xdotool key Home"), 0);
  EXPECT_TRUE(live.tickUntil([&] { return state.position.z > -80.0f; }));
  EXPECT_FALSE(live.endStatus.has_value());
}

}  // namespace

}  // namespace tarvolo
