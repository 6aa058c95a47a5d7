// SPDX-License-Identifier: MIT
#include "flight/flight_controls.h"
#include "input/key_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarvolo {

namespace {

using keys::kDown;
using keys::kEnd;
using keys::kHome;
using keys::kLeft;
using keys::kRight;
using keys::kUp;
constexpr std::int16_t kSpace = 32;

// 0.02 and the quarter of 3.14159265358797, both as singles, to the last bit.
constexpr float kRoll = 0.0199999995529651641845703125f;
constexpr float kPitch = 0.785398185253143310546875f;

// One key press or release. shift defaults to 0, so a row names it only where the shift state is
// the point of the case.
struct Event {
  bool down;
  std::int16_t key;
  std::int16_t shift = 0;
};

// The state fields a key may write, listed in the order the rows fill them: thrust, turn, roll,
// pitch. A row that gives only {0.003} sets the thrust and leaves the three inputs at 0. An empty
// thrust means it was never set, which is a different state from a thrust of 0.
struct Fields {
  std::optional<double> thrust;
  float turnInput = 0;
  float rollRate = 0;
  float pitchInput = 0;
};

// The events run in order on one state, and only the state after the last of them is compared with
// the expected fields.
struct ControlCase {
  const char* name;
  Fields before;
  std::vector<Event> events;
  Fields after;
};

// yawRate is preset to a marker value in every case; the handlers never write it.
constexpr float kYawMarker = 0.005f;

// Turn and roll carry opposite signs: Left gives turn -1 with roll +0.02, Right gives turn 1 with
// roll -0.02. In the off-grid Home row 0.0031 is first rounded to 0.003 and then stepped to 0.006;
// without the rounding it would end at 0.0061.
const ControlCase kControlCases[] = {
    {"Left banks and turns left", {}, {{true, kLeft}}, {std::nullopt, -1, kRoll, 0}},
    {"Right banks and turns right", {}, {{true, kRight}}, {std::nullopt, 1, -kRoll, 0}},
    {"Down raises the nose", {}, {{true, kDown}}, {std::nullopt, 0, 0, -kPitch}},
    {"Up lowers the nose", {}, {{true, kUp}}, {std::nullopt, 0, 0, kPitch}},
    {"shift state is ignored", {}, {{true, kLeft, 1}}, {std::nullopt, -1, kRoll, 0}},
    {"any shift state is ignored", {}, {{true, kUp, 7}}, {std::nullopt, 0, 0, kPitch}},
    {"Home from unset gives 0.003", {}, {{true, kHome}}, {0.003, 0, 0, 0}},
    {"End leaves unset unset", {}, {{true, kEnd}}, {std::nullopt, 0, 0, 0}},
    {"End from 0.003 gives exactly 0", {0.003}, {{true, kEnd}}, {0.0, 0, 0, 0}},
    {"End at 0 leaves 0", {0.0}, {{true, kEnd}, {true, kEnd}}, {0.0, 0, 0, 0}},
    {"Home at 0 gives 0.003", {0.0}, {{true, kHome}}, {0.003, 0, 0, 0}},
    {"Home rounds an off-grid thrust first", {0.0031}, {{true, kHome}}, {0.003 + 0.003, 0, 0, 0}},
    {"space bar down changes nothing",
     {0.003, -1, kRoll, kPitch},
     {{true, kSpace}},
     {0.003, -1, kRoll, kPitch}},
    {"space bar up clears the control inputs",
     {0.003, -1, kRoll, kPitch},
     {{false, kSpace}},
     {0.003, 0, 0, 0}},
    {"Left then Right: the later wins",
     {},
     {{true, kLeft}, {true, kRight}},
     {std::nullopt, 1, -kRoll, 0}},
    {"releasing Left while Right is held clears all three",
     {},
     {{true, kLeft}, {true, kRight}, {false, kLeft}},
     {std::nullopt, 0, 0, 0}},
    {"Up held, then Left: both act",
     {},
     {{true, kUp}, {true, kLeft}},
     {std::nullopt, -1, kRoll, kPitch}},
    {"releasing Home keeps the thrust",
     {},
     {{true, kLeft}, {true, kHome}, {false, kHome}},
     {0.003, 0, 0, 0}},
};

TEST(FlightControlsTest, KeysWriteTheControlFields) {
  for (const ControlCase& c : kControlCases) {
    SCOPED_TRACE(c.name);
    // A fresh state for each row, so no input held in one case leaks into the next.
    AircraftState state;
    state.thrust = c.before.thrust;
    state.turnInput = c.before.turnInput;
    state.rollRate = c.before.rollRate;
    state.pitchInput = c.before.pitchInput;
    // A nonzero marker shows up a stray clear as well as a stray write.
    state.yawRate = kYawMarker;
    for (const Event& e : c.events) {
      if (e.down) {
        drmMain_KeyDown(state, e.key, e.shift);
      } else {
        drmMain_KeyUp(state, e.key, e.shift);
      }
    }
    // Compared as optionals, so an unset thrust does not pass for 0.
    EXPECT_EQ(state.thrust, c.after.thrust);
    EXPECT_EQ(state.turnInput, c.after.turnInput);
    EXPECT_EQ(state.rollRate, c.after.rollRate);
    EXPECT_EQ(state.pitchInput, c.after.pitchInput);
    EXPECT_EQ(state.yawRate, kYawMarker);
  }
}

TEST(FlightControlsTest, HomeAndEndStepWithoutBuildingUpError) {
  AircraftState state;
  for (int i = 0; i < 250; ++i) {
    drmMain_KeyDown(state, kHome, 0);
  }
  // Each press rounds the old value to thousandths first, so the last press is the one
  // addition 0.747 + 0.003; that is within one unit in the last place of 0.75.
  ASSERT_TRUE(state.thrust.has_value());
  EXPECT_EQ(*state.thrust, 0.747 + 0.003);
  EXPECT_LE(std::fabs(*state.thrust - 0.75), std::nextafter(0.75, 1.0) - 0.75);

  // As many steps down as there were up must land on exactly 0, with no remainder left over.
  for (int i = 0; i < 250; ++i) {
    drmMain_KeyDown(state, kEnd, 0);
  }
  EXPECT_EQ(state.thrust, 0.0);
  // One more press at 0 must not take the thrust negative.
  drmMain_KeyDown(state, kEnd, 0);
  EXPECT_EQ(state.thrust, 0.0);
}

TEST(FlightControlsTest, ReleaseOfAnyKeyClearsTheControlInputs) {
  // The released key need not be one that was pressed: the range takes in -1 and codes without any
  // action.
  for (int key = -1; key <= 255; ++key) {
    SCOPED_TRACE(key);
    AircraftState state;
    state.thrust = 0.3;
    state.yawRate = kYawMarker;
    // Left sets turn and roll, Up sets pitch, so all three inputs are nonzero before the release
    // and the zeros below can only come from it.
    drmMain_KeyDown(state, kLeft, 0);
    drmMain_KeyDown(state, kUp, 0);
    drmMain_KeyUp(state, static_cast<std::int16_t>(key), 0);
    EXPECT_EQ(state.rollRate, 0.0f);
    EXPECT_EQ(state.turnInput, 0.0f);
    EXPECT_EQ(state.pitchInput, 0.0f);
    EXPECT_EQ(state.thrust, 0.3);
    EXPECT_EQ(state.yawRate, kYawMarker);
  }
}

}  // namespace

}  // namespace tarvolo
