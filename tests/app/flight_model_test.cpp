#include "app/flight_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace tarvolo {

namespace {

// Single-precision positions near y = -58.5 carry one ulp of 2^-18; directions after a
// few single-precision rotations are good to a few ulps of 1, well inside that.
constexpr float kTolerance = 0x1p-18f;

// The pitch per tick of a held Up arrow: a hundredth of the single nearest pi / 4.
constexpr float kPitchInput = 0.785398185253143310546875f;
constexpr float kPitchPerTickRad = 0.007853982f;

glm::vec3 worldDirection(const canvas::Frame& frame, glm::vec3 localDirection) {
  return glm::vec3(frame.worldFromLocal() * glm::vec4(localDirection, 0.0f));
}

glm::vec3 heading(const canvas::Frame& frame) { return worldDirection(frame, {0, 0, 1}); }

glm::vec3 rightWing(const canvas::Frame& frame) { return worldDirection(frame, {1, 0, 0}); }

class FlightModelTest : public ::testing::Test {
 protected:
  void place(float x, float y, float z) { camera.SetPosition(nullptr, x, y, z); }

  /// The flight model's part of a tick: read the position, then move the camera; the scene
  /// step is left to the test.
  void tick() {
    readPosition(state, camera);
    applyFlightModel(state, camera);
  }

  canvas::Root root;
  canvas::Frame& camera = root.CreateFrame(root.sceneFrame());
  AircraftState state;
};

struct PositionCase {
  const char* name;
  canvas::Vector3 start;
  std::optional<double> thrust;
  canvas::Vector3 expected;
};

const float kJustAboveGround = std::nextafter(-59.5f, 0.0f);
const float kJustBelowGround = std::nextafter(-59.5f, -60.0f);

/// The sink of one tick from the formula, with y widened and the result narrowed.
float sinkOf(double thrust, float y) {
  return static_cast<float>((-0.25 * (0.75 - thrust)) * ((static_cast<double>(y) + 59.6) / 4));
}

// A level camera, no control inputs: only sink, clamp and forward motion act. Moves along
// the camera's own axes are then plain single-precision additions to the scene position.
const PositionCase kPositionCases[] = {
    {"unset thrust at ground level stands still",
     {-17.5f, -59.5f, -80},
     std::nullopt,
     {-17.5f, -59.5f, -80}},
    {"thrust 0 one unit above ground sinks",
     {-17.5f, -58.5f, -80},
     0.0,
     {-17.5f, -58.5f + sinkOf(0, -58.5f), -80}},
    {"thrust 0.75 never sinks", {0, 100, 0}, 0.75, {0, 100, 0.75f}},
    {"thrust 0.75 never sinks, high up", {0, 5000, 0}, 0.75, {0, 5000, 0.75f}},
    {"thrust 0.747 still sinks", {0, 100, 0}, 0.747, {0, 100 + sinkOf(0.747, 100), 0.747f}},
    {"at exactly ground level neither sink nor clamp",
     {-17.5f, -59.5f, -80},
     0.3,
     {-17.5f, -59.5f, -80 + 0.3f}},
    {"just above ground level it still sinks",
     {3, kJustAboveGround, 7},
     std::nullopt,
     {3, kJustAboveGround + sinkOf(0, kJustAboveGround), 7}},
    {"below ground level put back at the x and z read", {3, -60, 7}, 0.0, {3, -59.5f, 7}},
    {"just below ground level put back, without sinking",
     {3, kJustBelowGround, 7},
     std::nullopt,
     {3, -59.5f, 7}},
    {"put back, then moved forward", {3, -61, 7}, 0.5, {3, -59.5f, 7.5f}},
};

TEST_F(FlightModelTest, SinkClampAndForwardMotion) {
  for (const PositionCase& c : kPositionCases) {
    SCOPED_TRACE(c.name);
    canvas::Root scene;
    canvas::Frame& frame = scene.CreateFrame(scene.sceneFrame());
    frame.SetPosition(nullptr, c.start.x, c.start.y, c.start.z);
    AircraftState s;
    s.thrust = c.thrust;
    readPosition(s, frame);
    EXPECT_EQ(s.position, c.start);
    applyFlightModel(s, frame);
    EXPECT_EQ(frame.GetPosition(nullptr), c.expected);
  }
}

TEST_F(FlightModelTest, OneUnitAboveGroundWithoutThrustSinksAboutAFiftiethOfAUnit) {
  place(-17.5f, -58.5f, -80);
  state.thrust = 0.0;
  tick();
  EXPECT_NEAR(camera.GetPosition(nullptr).y - -58.5f, -0.25 * 0.75 * 1.1 / 4, kTolerance);
}

TEST_F(FlightModelTest, ClampKeepsTheOrientation) {
  camera.AddRotation(1, 0, 1, 0, 0.5f);
  camera.AddRotation(1, 1, 0, 0, 0.3f);
  place(3, -60, 7);
  const glm::mat4 before = camera.parentFromLocal();
  tick();
  EXPECT_EQ(camera.GetPosition(nullptr), (canvas::Vector3{3, -59.5f, 7}));
  for (int column = 0; column < 3; ++column) {
    EXPECT_EQ(glm::vec3(camera.parentFromLocal()[column]), glm::vec3(before[column]))
        << "column " << column;
  }
}

struct AttitudeCase {
  const char* name;
  float y;
  bool airborne;
};

const AttitudeCase kAttitudeCases[] = {
    {"the single nearest -59.4 is on the ground", -59.4f, false},
    // The sink of this tick takes it below -59.4, but the height read at the top counts.
    {"the next single up is airborne", std::nextafter(-59.4f, 0.0f), true},
    {"at ground level on the ground", -59.5f, false},
    {"high up airborne", 100, true},
};

TEST_F(FlightModelTest, AirborneAboveTheSingleNearestMinus59Point4) {
  constexpr float kYawRate = 0.002f;
  for (const AttitudeCase& c : kAttitudeCases) {
    SCOPED_TRACE(c.name);
    canvas::Root scene;
    canvas::Frame& frame = scene.CreateFrame(scene.sceneFrame());
    frame.SetPosition(nullptr, -17.5f, c.y, -80);
    AircraftState s;
    s.yawRate = kYawRate;
    s.rollRate = 0.02f;
    readPosition(s, frame);
    applyFlightModel(s, frame);
    EXPECT_EQ(s.yawRate, kYawRate);
    if (c.airborne) {
      // Banked at once; the heading turns about the scene's vertical at the scene step.
      EXPECT_NEAR(rightWing(frame).y, std::sin(0.02f), kTolerance);
      EXPECT_EQ(heading(frame).x, 0.0f);
    } else {
      // No bank on the ground; the heading turns about the camera's own up axis at once.
      EXPECT_EQ(rightWing(frame).y, 0.0f);
      EXPECT_NEAR(heading(frame).x, std::sin(kYawRate), kTolerance);
    }
    scene.Update();
    EXPECT_NEAR(heading(frame).x, std::sin(kYawRate), kTolerance);
    EXPECT_NEAR(heading(frame).z, std::cos(kYawRate), kTolerance);
  }
}

TEST_F(FlightModelTest, YawRateGrowsByThousandthsAndKeepsItsValue) {
  place(-17.5f, -59.5f, -80);
  state.turnInput = 1;
  for (int k = 1; k <= 12; ++k) {
    SCOPED_TRACE(k);
    tick();
    // The old value rounded to thousandths is the double nearest (k - 1) / 1000.
    EXPECT_EQ(state.yawRate, static_cast<float>((k - 1) / 1000.0 + 0.001));
    EXPECT_NEAR(state.yawRate, k / 1000.0, std::numeric_limits<float>::epsilon() * 0.012);
  }
  const float reached = state.yawRate;
  state.turnInput = 0;
  for (int k = 0; k < 5; ++k) {
    tick();
    EXPECT_EQ(state.yawRate, reached);
  }
  state.turnInput = -1;
  for (int k = 0; k < 12; ++k) {
    tick();
  }
  EXPECT_EQ(state.yawRate, 0.0f);
}

TEST_F(FlightModelTest, SetRotationGoesOnActingAfterLanding) {
  constexpr float kYawRate = 0.003f;
  place(-17.5f, 100, -80);
  state.thrust = 0.75;
  state.yawRate = kYawRate;
  tick();
  root.Update();
  const canvas::Vector3 p = camera.GetPosition(nullptr);
  place(p.x, -59.5f, p.z);
  tick();         // on the ground: turns by yawRate about its own up axis
  root.Update();  // and the rotation set while airborne still turns it
  EXPECT_NEAR(heading(camera).x, std::sin(3 * kYawRate), kTolerance);
  EXPECT_NEAR(heading(camera).z, std::cos(3 * kYawRate), kTolerance);
  EXPECT_NEAR(heading(camera).y, 0.0f, kTolerance);
}

TEST_F(FlightModelTest, LeftTurnsTheHeadingTowardMinusX) {
  place(-17.5f, -59.5f, -80);
  state.turnInput = -1;
  tick();
  EXPECT_EQ(state.yawRate, -0.001f);
  EXPECT_LT(heading(camera).x, 0.0f);
  EXPECT_NEAR(heading(camera).x, std::sin(-0.001f), kTolerance);
}

TEST_F(FlightModelTest, LeftBankRaisesTheRightWing) {
  place(-17.5f, 100, -80);
  state.rollRate = 0.02f;
  tick();
  EXPECT_GT(rightWing(camera).y, 0.0f);
}

TEST_F(FlightModelTest, UpLowersTheNoseByAHundredthOfPitchInput) {
  place(-17.5f, -59.5f, -80);
  state.pitchInput = kPitchInput;
  tick();
  EXPECT_LT(heading(camera).y, 0.0f);
  canvas::Frame& expected = root.CreateFrame(root.sceneFrame());
  expected.SetPosition(nullptr, -17.5f, -59.5f, -80);
  expected.AddRotation(1, 1, 0, 0, kPitchPerTickRad);
  EXPECT_EQ(camera.parentFromLocal(), expected.parentFromLocal());
}

TEST_F(FlightModelTest, DownRaisesTheNose) {
  place(-17.5f, -59.5f, -80);
  state.pitchInput = -kPitchInput;
  tick();
  EXPECT_NEAR(heading(camera).y, std::sin(kPitchPerTickRad), kTolerance);
}

struct FailureCase {
  const char* name;
  std::function<void(AircraftState&, canvas::Frame&)> setUp;
  const char* messagePart;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const FailureCase kFailureCases[] = {
    {"turn rate not a number",
     [](AircraftState& s, canvas::Frame&) { s.yawRate = static_cast<float>(kNaN); }, "turn rate"},
    {"turn input infinite",
     [](AircraftState& s, canvas::Frame&) { s.turnInput = static_cast<float>(kInf); }, "turn rate"},
    {"sink beyond the single range",
     [](AircraftState& s, canvas::Frame& f) {
       s.thrust = -1e300;
       f.SetPosition(nullptr, 0, 0, 0);
     },
     "sink"},
    {"thrust beyond the single range", [](AircraftState& s, canvas::Frame&) { s.thrust = 1e39; },
     "forward motion"},
    {"thrust infinite", [](AircraftState& s, canvas::Frame&) { s.thrust = kInf; },
     "forward motion"},
    {"thrust not a number", [](AircraftState& s, canvas::Frame&) { s.thrust = kNaN; },
     "forward motion"},
    {"pitch input infinite",
     [](AircraftState& s, canvas::Frame&) { s.pitchInput = static_cast<float>(kInf); }, "pitch"},
    {"position overflowed",
     [](AircraftState&, canvas::Frame& f) {
       f.SetPosition(nullptr, 3e38f, 0, 0);
       f.AddTranslation(1, 3e38f, 0, 0);
     },
     "position"},
};

TEST_F(FlightModelTest, NonFiniteResultsThrowNamingTheStep) {
  for (const FailureCase& c : kFailureCases) {
    SCOPED_TRACE(c.name);
    canvas::Root scene;
    canvas::Frame& frame = scene.CreateFrame(scene.sceneFrame());
    frame.SetPosition(nullptr, -17.5f, -59.5f, -80);
    AircraftState s;
    c.setUp(s, frame);
    try {
      readPosition(s, frame);
      applyFlightModel(s, frame);
      ADD_FAILURE() << "no error";
    } catch (const canvas::Error& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.messagePart));
    }
  }
}

}  // namespace

}  // namespace tarvolo
