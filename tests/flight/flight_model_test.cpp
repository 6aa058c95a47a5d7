// SPDX-License-Identifier: MIT
#include "flight/flight_model.h"

#include "flight/airfield.h"
#include "flight/flight_controls.h"
#include "input/key_table.h"
#include "tests/support/exact_pose.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

namespace tarvolo {

namespace {

// Single-precision positions near y = -58.5 carry one ulp of 2^-18; directions after a
// few single-precision rotations are good to a few ulps of 1, well inside that.
constexpr float kTolerance = 0x1p-18f;

// The pitch per tick of a held Up arrow: a hundredth of the single nearest pi / 4.
constexpr float kPitchInput = 0.785398185253143310546875f;
constexpr float kPitchPerTickRad = 0.007853982f;

glm::vec3 worldDirection(const scene::Frame& frame, glm::vec3 localDirection) {
  return glm::vec3(frame.worldFromLocal() * glm::vec4(localDirection, 0.0f));
}

glm::vec3 heading(const scene::Frame& frame) { return worldDirection(frame, {0, 0, 1}); }

glm::vec3 rightWing(const scene::Frame& frame) { return worldDirection(frame, {1, 0, 0}); }

class FlightModelTest : public ::testing::Test {
 protected:
  void place(float x, float y, float z) { camera.SetPosition(nullptr, x, y, z); }

  /// The flight model's part of a tick: read the position, then move the camera; the scene
  /// step is left to the test.
  void tick() {
    readPosition(state, camera);
    applyFlightModel(state, camera);
  }

  scene::Root root;
  scene::Frame& camera = root.CreateFrame(root.SceneFrame());
  AircraftState state;
};

struct PositionCase {
  const char* name;
  scene::Vector3 start;
  std::optional<double> thrust;
  scene::Vector3 expected;
};

const float kJustAboveGround = std::nextafter(kGroundLevelY, 0.0f);
const float kJustBelowGround = std::nextafter(kGroundLevelY, -60.0f);

// The sink of one tick, -0.25 x (0.75 - thrust) x ((y + 59.6) / 4), worked out by hand in
// decimals and taken to the nearest single.
constexpr float kSinkOneUnitUpWithoutThrust = -0.0515625f;  // -0.25 x 0.75 x 1.1 / 4
constexpr float kSinkAt100WithThrust0747 = -0.029925f;      // -0.25 x 0.003 x 159.6 / 4
// -0.25 x 0.75 x (0.1 + 2^-18) / 4, the single above -59.5 being -59.5 + 2^-18.
constexpr float kSinkJustAboveGroundWithoutThrust = -0.0046876788139343262f;

// A level camera, no control inputs: only sink, clamp and forward motion act. Moves along
// the camera's own axes are then plain single-precision additions to the scene position.
const PositionCase kPositionCases[] = {
    {"unset thrust at ground level stands still", kCameraStart, std::nullopt, kCameraStart},
    {"thrust 0 one unit above ground sinks",
     {kRunwayCentreX, -58.5f, -80},
     0.0,
     {kRunwayCentreX, -58.5f + kSinkOneUnitUpWithoutThrust, -80}},
    {"thrust 0.75 never sinks", {0, 100, 0}, 0.75, {0, 100, 0.75f}},
    {"thrust 0.75 never sinks, high up", {0, 5000, 0}, 0.75, {0, 5000, 0.75f}},
    {"thrust 0.747 still sinks", {0, 100, 0}, 0.747, {0, 100 + kSinkAt100WithThrust0747, 0.747f}},
    {"at exactly ground level neither sink nor clamp",
     kCameraStart,
     0.3,
     {kRunwayCentreX, kGroundLevelY, -80 + 0.3f}},
    {"just above ground level it still sinks",
     {3, kJustAboveGround, 7},
     std::nullopt,
     {3, kJustAboveGround + kSinkJustAboveGroundWithoutThrust, 7}},
    {"below ground level put back at the x and z read", {3, -60, 7}, 0.0, {3, kGroundLevelY, 7}},
    {"just below ground level put back, without sinking",
     {3, kJustBelowGround, 7},
     std::nullopt,
     {3, kGroundLevelY, 7}},
    {"put back, then moved forward", {3, -61, 7}, 0.5, {3, kGroundLevelY, 7.5f}},
};

TEST_F(FlightModelTest, SinkClampAndForwardMotion) {
  for (const PositionCase& c : kPositionCases) {
    SCOPED_TRACE(c.name);
    scene::Root scene;
    scene::Frame& frame = scene.CreateFrame(scene.SceneFrame());
    frame.SetPosition(nullptr, c.start.x, c.start.y, c.start.z);
    AircraftState s;
    s.thrust = c.thrust;
    readPosition(s, frame);
    EXPECT_EQ(s.position, c.start);
    applyFlightModel(s, frame);
    EXPECT_EQ(frame.GetPosition(nullptr), c.expected);
  }
}

TEST_F(FlightModelTest, ClampKeepsTheOrientation) {
  camera.AddRotation(scene::Combine::Before, 0, 1, 0, 0.5f);
  camera.AddRotation(scene::Combine::Before, 1, 0, 0, 0.3f);
  place(3, -60, 7);
  const glm::mat4 before = camera.parentFromLocal();
  tick();
  EXPECT_EQ(camera.GetPosition(nullptr), (scene::Vector3{3, kGroundLevelY, 7}));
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
    {"at ground level on the ground", kGroundLevelY, false},
    {"high up airborne", 100, true},
};

TEST_F(FlightModelTest, AirborneAboveTheSingleNearestMinus59Point4) {
  constexpr float kYawRate = 0.002f;
  for (const AttitudeCase& c : kAttitudeCases) {
    SCOPED_TRACE(c.name);
    scene::Root scene;
    scene::Frame& frame = scene.CreateFrame(scene.SceneFrame());
    frame.SetPosition(nullptr, kRunwayCentreX, c.y, -80);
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
  place(kRunwayCentreX, kGroundLevelY, -80);
  state.turnInput = 1;
  for (int k = 1; k <= 12; ++k) {
    SCOPED_TRACE(k);
    tick();
    // k thousandths, to the nearest single.
    EXPECT_EQ(state.yawRate, static_cast<float>(k / 1000.0));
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
  place(kRunwayCentreX, 100, -80);
  state.thrust = 0.75;
  state.yawRate = kYawRate;
  tick();
  root.Update();
  const scene::Vector3 p = camera.GetPosition(nullptr);
  place(p.x, kGroundLevelY, p.z);
  tick();         // on the ground: turns by yawRate about its own up axis
  root.Update();  // and the rotation set while airborne still turns it
  EXPECT_NEAR(heading(camera).x, std::sin(3 * kYawRate), kTolerance);
  EXPECT_NEAR(heading(camera).z, std::cos(3 * kYawRate), kTolerance);
  EXPECT_NEAR(heading(camera).y, 0.0f, kTolerance);
}

TEST_F(FlightModelTest, LeftTurnsTheHeadingTowardMinusX) {
  place(kRunwayCentreX, kGroundLevelY, -80);
  state.turnInput = -1;
  tick();
  EXPECT_EQ(state.yawRate, -0.001f);
  EXPECT_LT(heading(camera).x, 0.0f);
  EXPECT_NEAR(heading(camera).x, std::sin(-0.001f), kTolerance);
}

TEST_F(FlightModelTest, LeftBankRaisesTheRightWing) {
  place(kRunwayCentreX, 100, -80);
  state.rollRate = 0.02f;
  tick();
  EXPECT_GT(rightWing(camera).y, 0.0f);
}

TEST_F(FlightModelTest, UpLowersTheNoseByAHundredthOfPitchInput) {
  place(kRunwayCentreX, kGroundLevelY, -80);
  state.pitchInput = kPitchInput;
  tick();
  EXPECT_LT(heading(camera).y, 0.0f);
  scene::Frame& expected = root.CreateFrame(root.SceneFrame());
  expected.SetPosition(nullptr, kRunwayCentreX, kGroundLevelY, -80);
  expected.AddRotation(scene::Combine::Before, 1, 0, 0, kPitchPerTickRad);
  EXPECT_EQ(camera.parentFromLocal(), expected.parentFromLocal());
}

TEST_F(FlightModelTest, DownRaisesTheNose) {
  place(kRunwayCentreX, kGroundLevelY, -80);
  state.pitchInput = -kPitchInput;
  tick();
  EXPECT_NEAR(heading(camera).y, std::sin(kPitchPerTickRad), kTolerance);
}

/// Held keys and flight variables of a trajectory: constant over its ticks.
struct Controls {
  std::optional<double> thrust;
  float turnInput = 0;
  float rollRate = 0;
  float pitchInput = 0;
  float yawRate = 0;  // at the start: as a turn key held before has left it
};

/// The camera flown by the rules of each step, worked out independently in double
/// precision with explicit turns.
class ModelCamera {
 public:
  ModelCamera(glm::dvec3 start, double yawRate) : yawRate_(yawRate) { pose_.origin = start; }

  /// One tick, the scene step included.
  void tick(const Controls& c) {
    const glm::dvec3 top = pose_.origin;
    const double thrust = c.thrust.value_or(0);
    yawRate_ += c.turnInput * 0.001;
    if (thrust < 0.75 && top.y > -59.5) {
      pose_.origin += pose_.axes[1] * (-0.25 * (0.75 - thrust) * (top.y + 59.6) / 4);
    }
    if (top.y < -59.5) {
      pose_.origin = {top.x, -59.5, top.z};
    }
    if (top.y > -59.4f) {  // compared in single precision
      pose_.axes = pose_.axes * exact::turn({0, 0, 1}, c.rollRate);
      spinRad_ = yawRate_;
    } else {
      pose_.axes = pose_.axes * exact::turn({0, 1, 0}, yawRate_);
    }
    pose_.origin += pose_.axes[2] * thrust;
    pose_.axes = pose_.axes * exact::turn({1, 0, 0}, c.pitchInput / 100);
    pose_.axes = exact::turn({0, 1, 0}, spinRad_) * pose_.axes;
  }

  const exact::Pose& pose() const { return pose_; }

 private:
  exact::Pose pose_;
  double yawRate_ = 0;
  double spinRad_ = 0;  // set while airborne, about the scene's vertical, kept on the ground
};

struct TrajectoryRow {
  const char* name;
  scene::Vector3 start;
  Controls controls;
  int ticks;
};

void PrintTo(const TrajectoryRow& row, std::ostream* os) { *os << row.name; }

const TrajectoryRow kTrajectoryRows[] = {
    {"NoseDownWithThrust", {0, 20, 0}, {.thrust = 0.9, .pitchInput = kPitchInput}, 60},
    {"NoseDownOnTheRunwayPutBackEveryTick",
     kCameraStart,
     {.thrust = 0.5, .pitchInput = kPitchInput},
     20},
    {"NoseUpWhileSinking", {0, -40, 0}, {.thrust = 0.6, .pitchInput = -kPitchInput}, 60},
    {"TurningOnTheGroundWithThrust", kCameraStart, {.thrust = 0.6, .turnInput = 1}, 40},
    {"SinkingWhileBanked", {0, 10, 0}, {.thrust = 0.3, .turnInput = -1, .rollRate = 0.02f}, 30},
    {"BankedClimbingTurn",
     {0, 50, 0},
     {.thrust = 0.8, .turnInput = 1, .rollRate = -0.02f, .pitchInput = -kPitchInput},
     40},
    {"SpinKeptAfterLanding", {0, -58.9f, 0}, {.thrust = 0.2, .yawRate = 0.004f}, 90},
};

// Over a few dozen ticks, the camera's single-precision positions (up to about 80 units)
// and axes stay this close to the double-precision model.
constexpr double kTrajectoryTolerance = 1e-4;

class TrajectoryTest : public ::testing::TestWithParam<TrajectoryRow> {};

TEST_P(TrajectoryTest, PositionsAndAxesFollowTheStepsInTheirOrder) {
  const TrajectoryRow& row = GetParam();
  scene::Root root;
  scene::Frame& camera = root.CreateFrame(root.SceneFrame());
  camera.SetPosition(nullptr, row.start.x, row.start.y, row.start.z);
  AircraftState state;
  state.thrust = row.controls.thrust;
  state.turnInput = row.controls.turnInput;
  state.rollRate = row.controls.rollRate;
  state.pitchInput = row.controls.pitchInput;
  state.yawRate = row.controls.yawRate;
  ModelCamera model({row.start.x, row.start.y, row.start.z}, row.controls.yawRate);
  for (int k = 1; k <= row.ticks; ++k) {
    readPosition(state, camera);
    applyFlightModel(state, camera);
    root.Update();
    model.tick(row.controls);
    const glm::mat4 m = camera.parentFromLocal();
    double largest = glm::length(glm::dvec3(m[3]) - model.pose().origin);
    for (int c = 0; c < 3; ++c) {
      largest = std::max(largest, glm::length(glm::dvec3(m[c]) - model.pose().axes[c]));
    }
    ASSERT_LT(largest, kTrajectoryTolerance)
        << "tick " << k << ": at (" << m[3].x << ", " << m[3].y << ", " << m[3].z << "), expected ("
        << model.pose().origin.x << ", " << model.pose().origin.y << ", " << model.pose().origin.z
        << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(, TrajectoryTest, ::testing::ValuesIn(kTrajectoryRows),
                         [](const ::testing::TestParamInfo<TrajectoryRow>& row) {
                           return std::string(row.param.name);
                         });

struct PlainTickRow {
  const char* name;
  scene::Vector3 start;
  Controls controls;
};

void PrintTo(const PlainTickRow& row, std::ostream* os) { *os << row.name; }

// Thrust at the holding thrust or above, so nothing sinks, and the nose up on the ground, so
// nothing is put back: the motion is the turns and the forward move alone.
const PlainTickRow kPlainTickRows[] = {
    {"OnTheGroundTurningPitchingWithThrust",
     kCameraStart,
     {.thrust = 0.8, .turnInput = 1, .pitchInput = -kPitchInput}},
    {"AirborneBankingTurningPitchingWithThrust",
     {0, 100, 0},
     {.thrust = 0.8, .turnInput = -1, .rollRate = 0.02f, .pitchInput = -kPitchInput}},
};

class PlainTickTest : public ::testing::TestWithParam<PlainTickRow> {};

// Three ticks move the camera to the bit as the design's scene operations do when a second
// frame is given them by hand, with the design's values: on the ground the turn by yawRate
// about the camera's own up axis, airborne the bank by rollRate and the spin by yawRate about
// the scene's vertical (applied by the scene step), then the move forward by the thrust and
// the pitch by pitchInput / 100.
TEST_P(PlainTickTest, ATickIsTheDesignsSceneOperationsToTheBit) {
  const PlainTickRow& row = GetParam();
  const Controls& c = row.controls;
  scene::Root root;
  scene::Frame& camera = root.CreateFrame(root.SceneFrame());
  camera.SetPosition(nullptr, row.start.x, row.start.y, row.start.z);
  AircraftState state;
  state.thrust = c.thrust;
  state.turnInput = c.turnInput;
  state.rollRate = c.rollRate;
  state.pitchInput = c.pitchInput;

  scene::Root byHandRoot;
  scene::Frame& byHand = byHandRoot.CreateFrame(byHandRoot.SceneFrame());
  byHand.SetPosition(nullptr, row.start.x, row.start.y, row.start.z);
  const bool airborne = row.start.y > -59.4f;
  // yawRate after each tick: whole thousandths, one more each tick in the turn's sense.
  const float yawRates[] = {0.001f, 0.002f, 0.003f};
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    readPosition(state, camera);
    applyFlightModel(state, camera);
    root.Update();

    const float yawRate = c.turnInput * yawRates[k - 1];
    if (airborne) {
      byHand.AddRotation(scene::Combine::Before, 0, 0, 1, c.rollRate);
      byHand.SetRotation(nullptr, 0, 1, 0, yawRate);
    } else {
      byHand.AddRotation(scene::Combine::Before, 0, 1, 0, yawRate);
    }
    byHand.AddTranslation(scene::Combine::Before, 0, 0, static_cast<float>(*c.thrust));
    byHand.AddRotation(scene::Combine::Before, 1, 0, 0,
                       c.pitchInput > 0 ? 0.007853982f : -0.007853982f);
    byHandRoot.Update();
    EXPECT_EQ(camera.parentFromLocal(), byHand.parentFromLocal());
  }
}

INSTANTIATE_TEST_SUITE_P(, PlainTickTest, ::testing::ValuesIn(kPlainTickRows),
                         [](const ::testing::TestParamInfo<PlainTickRow>& row) {
                           return std::string(row.param.name);
                         });

// An hour at 60 ticks a second of a scripted flight: Left, Up, Right and Down held in turn
// for 300 ticks each, thrust 0.8, from the runway start. The camera's axes must stay a
// rotation: determinant 1 and B^T B = I to this.
constexpr double kAnHourOfFlightOrthonormality = 1e-5;

/// Eight significant digits, for the figures a test records.
std::string figureText(double value) {
  std::ostringstream text;
  text << std::setprecision(8) << value;
  return text.str();
}

TEST(LongFlight, AnHourOfBankingPitchingAndTurningKeepsTheCameraARotation) {
  constexpr int kTicks = 216'000;
  constexpr int kTicksPerKey = 300;
  constexpr int kTicksPerTenMinutes = 36'000;
  constexpr std::int16_t kKeys[] = {keys::kLeft, keys::kUp, keys::kRight, keys::kDown};
  scene::Root root;
  scene::Frame& camera = root.CreateFrame(root.SceneFrame());
  camera.SetPosition(&camera, kCameraStart.x, kCameraStart.y, kCameraStart.z);
  AircraftState state;
  state.thrust = 0.8;
  double determinant = 0;
  double orthonormality = 0;
  for (int k = 1; k <= kTicks; ++k) {
    if (k % kTicksPerKey == 1) {
      drmMain_KeyUp(state, 0, 0);
      drmMain_KeyDown(state, kKeys[(k / kTicksPerKey) % std::size(kKeys)], 0);
    }
    readPosition(state, camera);
    applyFlightModel(state, camera);
    root.Update();
    if (k % kTicksPerTenMinutes == 0) {
      const glm::mat3 axes(camera.parentFromLocal());
      determinant = glm::determinant(glm::dmat3(axes));
      orthonormality = exact::orthonormalityError(axes);
      const std::string after = " after " + std::to_string(k) + " ticks";
      RecordProperty("determinant" + after, figureText(determinant));
      RecordProperty("largest |B^T B - I|" + after, figureText(orthonormality));
    }
  }
  EXPECT_NEAR(determinant, 1, kAnHourOfFlightOrthonormality);
  EXPECT_LT(orthonormality, kAnHourOfFlightOrthonormality);
}

struct FailureCase {
  const char* name;
  std::function<void(AircraftState&, scene::Frame&)> setUp;
  const char* messagePart;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const FailureCase kFailureCases[] = {
    {"turn rate not a number",
     [](AircraftState& s, scene::Frame&) { s.yawRate = static_cast<float>(kNaN); }, "turn rate"},
    {"turn input infinite",
     [](AircraftState& s, scene::Frame&) { s.turnInput = static_cast<float>(kInf); }, "turn rate"},
    {"sink beyond the single range",
     [](AircraftState& s, scene::Frame& f) {
       s.thrust = -1e300;
       f.SetPosition(nullptr, 0, 0, 0);
     },
     "sink"},
    {"thrust beyond the single range", [](AircraftState& s, scene::Frame&) { s.thrust = 1e39; },
     "forward motion"},
    {"thrust infinite", [](AircraftState& s, scene::Frame&) { s.thrust = kInf; }, "forward motion"},
    {"thrust not a number", [](AircraftState& s, scene::Frame&) { s.thrust = kNaN; },
     "forward motion"},
    {"pitch input infinite",
     [](AircraftState& s, scene::Frame&) { s.pitchInput = static_cast<float>(kInf); }, "pitch"},
};

TEST_F(FlightModelTest, NonFiniteResultsThrowNamingTheStep) {
  for (const FailureCase& c : kFailureCases) {
    SCOPED_TRACE(c.name);
    scene::Root scene;
    scene::Frame& frame = scene.CreateFrame(scene.SceneFrame());
    frame.SetPosition(nullptr, kRunwayCentreX, kGroundLevelY, -80);
    AircraftState s;
    c.setUp(s, frame);
    try {
      readPosition(s, frame);
      applyFlightModel(s, frame);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.messagePart));
    }
  }
}

/// A camera as start-up leaves it: moved along its own axes from the scene origin to the
/// runway start.
scene::Frame& cameraAtTheRunwayStart(scene::Root& root) {
  scene::Frame& camera = root.CreateFrame(root.SceneFrame());
  camera.SetPosition(&camera, -17.5f, -59.5f, -80);
  return camera;
}

/// The camera's transform as start-up leaves it: unrotated, at the runway start.
const glm::mat4 kRunwayStart{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -17.5f, -59.5f, -80, 1};

/// One tick of the loop's flight part with the keys as a player gives them: `held` is
/// pressed again (a held key repeats), or nothing is held.
void flyTick(scene::Root& root, scene::Frame& camera, AircraftState& state,
             std::optional<std::int16_t> held) {
  if (held) {
    drmMain_KeyDown(state, *held, 0);
  }
  readPosition(state, camera);
  applyFlightModel(state, camera);
  root.Update();
}

// Home once, then Down held for 300 ticks: the nose turns up 2.36 radians, past vertical,
// so the sink (thrust 0.003 is far below holding) points up and grows with the height, about
// 4.7 % a tick, until the next height would overflow the single range.
TEST(FlightModelRestart, AClimbUpsideDownIsPutBackAtTheRunwayStartOnTheTickThatWouldOverflow) {
  scene::Root root;
  scene::Frame& camera = cameraAtTheRunwayStart(root);
  AircraftState state;
  drmMain_KeyDown(state, keys::kHome, 0);
  drmMain_KeyUp(state, keys::kHome, 0);
  for (int k = 0; k < 300; ++k) {
    flyTick(root, camera, state, keys::kDown);
  }
  drmMain_KeyUp(state, keys::kDown, 0);
  ASSERT_LT(camera.parentFromLocal()[2].z, 0) << "the nose should be past vertical";

  int ticks = 0;
  glm::mat4 top = camera.parentFromLocal();
  for (; ticks < 100000 && camera.parentFromLocal() != kRunwayStart; ++ticks) {
    top = camera.parentFromLocal();
    flyTick(root, camera, state, std::nullopt);
  }
  ASSERT_EQ(camera.parentFromLocal(), kRunwayStart) << "never put back, after " << ticks;
  RecordProperty("ticks from the release of Down to the restart", ticks);
  // The tick before still ended at a finite place, high up; the sink of this one, worked out
  // in double precision along the camera's own y axis, would have left the single range.
  const double y = top[3].y;
  EXPECT_GT(y, 1e37);
  const double sink = static_cast<float>(-0.25 * (0.75 - 0.003) * ((y + 59.6) / 4));
  EXPECT_GT(y + static_cast<double>(top[1].y) * sink, 0x1.fffffep+127);
  // The state is start-up's: thrust unset, no control input, no turn.
  EXPECT_FALSE(state.thrust.has_value());
  EXPECT_EQ(state.turnInput, 0.0f);
  EXPECT_EQ(state.yawRate, 0.0f);
  EXPECT_EQ(state.rollRate, 0.0f);
  EXPECT_EQ(state.pitchInput, 0.0f);

  // From there the flight goes on exactly as a fresh one from start-up does.
  scene::Root freshRoot;
  scene::Frame& fresh = cameraAtTheRunwayStart(freshRoot);
  AircraftState freshState;
  for (int k = 0; k < 400; ++k) {
    const std::optional<std::int16_t> held =
        k == 0 ? std::optional(keys::kHome) : std::optional(keys::kDown);
    flyTick(root, camera, state, held);
    flyTick(freshRoot, fresh, freshState, held);
    ASSERT_EQ(camera.parentFromLocal(), fresh.parentFromLocal()) << "tick " << k;
  }
  EXPECT_GT(camera.parentFromLocal()[3].y, -59.5f) << "the second flight should climb";
}

// A move forward past the single range: thrust that large no key reaches, but the rule is the
// same for every move of the camera.
TEST(FlightModelRestart, AForwardMoveThatWouldOverflowPutsTheAircraftBackToo) {
  scene::Root root;
  scene::Frame& camera = root.CreateFrame(root.SceneFrame());
  camera.SetPosition(nullptr, 0, -59.5f, 3e38f);
  AircraftState state;
  state.thrust = 3e38;
  state.rollRate = 0.02f;
  state.turnInput = 1;
  state.yawRate = 0.005f;
  state.pitchInput = kPitchInput;
  readPosition(state, camera);
  applyFlightModel(state, camera);
  root.Update();
  EXPECT_EQ(camera.parentFromLocal(), kRunwayStart);
  EXPECT_FALSE(state.thrust.has_value());
  EXPECT_EQ(state.turnInput, 0.0f);
  EXPECT_EQ(state.yawRate, 0.0f);
  EXPECT_EQ(state.rollRate, 0.0f);
  EXPECT_EQ(state.pitchInput, 0.0f);
  // The next tick reads the runway start and stands there (no thrust).
  readPosition(state, camera);
  EXPECT_EQ(state.position.y, -59.5f);
  applyFlightModel(state, camera);
  root.Update();
  EXPECT_EQ(camera.parentFromLocal(), kRunwayStart);
}

}  // namespace

}  // namespace tarvolo
