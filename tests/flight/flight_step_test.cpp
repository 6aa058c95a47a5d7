// SPDX-License-Identifier: MIT
// The flight's step without a window: the design's tick in its order, pause, restart, the
// readings the window shows and the touchdown.
#include "flight/flight_step.h"

#include "flight/flight_controls.h"
#include "flight/flight_model.h"
#include "input/key_table.h"

#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tarvolo {

namespace {

using Kind = FlightEvent::Kind;

// Angles worked out through single-precision rotations are good to a few ulps of 1, which
// are about 1e-5 degrees.
constexpr double kDegreeTolerance = 1e-4;
constexpr double kPi = std::numbers::pi;
constexpr float kHalfTurn = std::numbers::pi_v<float>;

FlightEvent down(std::int16_t code) { return {Kind::KeyDown, code, 0}; }
FlightEvent up(std::int16_t code) { return {Kind::KeyUp, code, 0}; }

/// A scene with a camera frame, as the canvas hands them out, and a flight on them placed
/// at the runway start.
struct Flight {
  Flight() { step.placeAtStart(); }
  scene::Root root;
  scene::Frame& camera = root.CreateFrame(root.SceneFrame());
  FlightStep step{root, camera};
};

/// What a tick leaves that the next one flies from: the camera's place and the state.
struct Snapshot {
  glm::mat4 camera;
  std::optional<double> thrust;
  float turnInput, yawRate, rollRate, pitchInput;
  scene::Vector3 position;
  StepReadings readings;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const Flight& f, const StepReadings& readings) {
  const AircraftState& s = f.step.state();
  return {f.camera.parentFromLocal(),
          s.thrust,
          s.turnInput,
          s.yawRate,
          s.rollRate,
          s.pitchInput,
          s.position,
          readings};
}

/// Events to hand in before a tick, by tick.
using Script = std::function<std::vector<FlightEvent>(int tick)>;

/// A circuit's worth of keys: thrust to holding and beyond, Down held to lift the nose, Left
/// to bank and turn, Up back, with releases; then Home again and a long glide.
std::vector<FlightEvent> takeOffAndTurn(int tick) {
  using namespace keys;
  if (tick < 260) {
    return {down(kHome), up(kHome)};
  }
  if (tick < 300) {
    return {down(kDown)};
  }
  if (tick == 300) {
    return {up(kDown)};
  }
  if (tick >= 320 && tick < 360) {
    return {down(kLeft)};
  }
  if (tick == 360) {
    return {up(kLeft)};
  }
  if (tick >= 380 && tick < 395) {
    return {down(kRight)};
  }
  if (tick == 395) {
    return {up(kRight), down(kEnd), down(kEnd)};
  }
  if (tick >= 420 && tick < 450) {
    return {down(kUp)};
  }
  if (tick == 450) {
    return {up(kUp)};
  }
  return {};
}

/// Flies `ticks` ticks of `script`, with `extra` handed in before tick `at` (if any), and
/// keeps each tick's snapshot.
std::vector<Snapshot> fly(Flight& f, const Script& script, int ticks) {
  std::vector<Snapshot> snapshots;
  for (int t = 0; t < ticks; ++t) {
    for (const FlightEvent& e : script(t)) {
      f.step.handle(e);
    }
    const StepReadings r = f.step.step();
    snapshots.push_back(snapshot(f, r));
  }
  return snapshots;
}

TEST(FlightStep, ATickIsTheDesignsPositionReadFlightModelAndSceneAdvance) {
  // The same keys through the design's handlers and the flight model by hand.
  scene::Root root;
  scene::Frame& camera = root.CreateFrame(root.SceneFrame());
  camera.SetPosition(&camera, -17.5f, -59.5f, -80.0f);
  AircraftState state;
  Flight f;
  for (int t = 0; t < 600; ++t) {
    SCOPED_TRACE(t);
    for (const FlightEvent& e : takeOffAndTurn(t)) {
      f.step.handle(e);
      if (e.kind == Kind::KeyDown) {
        drmMain_KeyDown(state, e.keyCode, e.shift);
      } else {
        drmMain_KeyUp(state, e.keyCode, e.shift);
      }
    }
    readPosition(state, camera);
    applyFlightModel(state, camera);
    root.Update();
    const StepReadings r = f.step.step();
    ASSERT_EQ(f.camera.parentFromLocal(), camera.parentFromLocal());
    ASSERT_EQ(r.position, state.position);
    ASSERT_EQ(r.thrust, state.thrust);
    ASSERT_EQ(f.step.state().yawRate, state.yawRate);
  }
  // The flight went somewhere: up, turned and round.
  EXPECT_GT(camera.GetPosition(nullptr).y, -59.4f);
  EXPECT_NE(state.yawRate, 0.0f);
}

TEST(FlightStep, TheThrustReadoutComesAfterThePositionReadAndBeforeTheFlightModel) {
  Flight f;
  f.step.handle(down(keys::kHome));
  std::optional<double> shown;
  scene::Vector3 readAtReadout{};
  glm::mat4 cameraAtReadout{};
  const glm::mat4 before = f.camera.parentFromLocal();
  f.step.step([&](const std::optional<double>& thrust) {
    shown = thrust;
    readAtReadout = f.step.state().position;
    cameraAtReadout = f.camera.parentFromLocal();
  });
  EXPECT_EQ(shown, 0.003);
  EXPECT_EQ(readAtReadout, (scene::Vector3{-17.5f, -59.5f, -80.0f}));
  EXPECT_EQ(cameraAtReadout, before);
  EXPECT_NE(f.camera.parentFromLocal(), before);

  // A readout that fails ends the tick before the flight model.
  const glm::mat4 moved = f.camera.parentFromLocal();
  EXPECT_THROW(f.step.step([](const std::optional<double>&) { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_EQ(f.camera.parentFromLocal(), moved);
}

TEST(FlightStep, AFlightWithAPauseInItIsTheFlightWithoutTickForTick) {
  Flight plain;
  const std::vector<Snapshot> without = fly(plain, takeOffAndTurn, 600);

  // Paused for 50 ticks at the 330th (banking, turning, airborne), with key downs that
  // must not act; the script goes on after the pause where it stood.
  Flight paused;
  std::vector<Snapshot> with;
  int scriptTick = 0;
  for (int t = 0; t < 650; ++t) {
    if (t == 330) {
      paused.step.handle({Kind::Pause});
    }
    if (t == 380) {
      paused.step.handle({Kind::Resume});
    }
    if (paused.step.paused()) {
      paused.step.handle(down(keys::kHome));
      paused.step.handle(down(keys::kRight));
      const glm::mat4 before = paused.camera.parentFromLocal();
      const std::uint64_t ticks = paused.step.ticks();
      const StepReadings r = paused.step.step();
      // Nothing moved: no flight model, no scene advance (the turn set while airborne).
      EXPECT_EQ(paused.camera.parentFromLocal(), before);
      EXPECT_EQ(paused.step.ticks(), ticks);
      EXPECT_EQ(r.position, with.back().readings.position);
      continue;
    }
    for (const FlightEvent& e : takeOffAndTurn(scriptTick)) {
      paused.step.handle(e);
    }
    ++scriptTick;
    with.push_back(snapshot(paused, paused.step.step()));
  }
  ASSERT_EQ(with.size(), without.size());
  for (std::size_t t = 0; t < with.size(); ++t) {
    ASSERT_EQ(with[t], without[t]) << "tick " << t;
  }
  EXPECT_NE(without[329].yawRate, 0.0f);
  EXPECT_GT(without[329].position.y, -59.4f);
}

TEST(FlightStep, PausedAKeyDownDoesNotActAReleaseStillClears) {
  Flight f;
  f.step.handle(down(keys::kHome));
  f.step.handle(down(keys::kLeft));
  f.step.handle(down(keys::kUp));
  f.step.handle({Kind::Pause});
  EXPECT_TRUE(f.step.paused());
  for (const std::int16_t code :
       {keys::kHome, keys::kEnd, keys::kRight, keys::kDown, keys::kLeft, keys::kUp}) {
    f.step.handle(down(code));
  }
  const AircraftState& s = f.step.state();
  EXPECT_EQ(s.thrust, 0.003);
  EXPECT_EQ(s.turnInput, -1.0f);
  EXPECT_EQ(s.rollRate, 0.02f);
  EXPECT_EQ(s.pitchInput, 0.785398185253143310546875f);
  f.step.handle(up(keys::kP));
  EXPECT_EQ(s.turnInput, 0.0f);
  EXPECT_EQ(s.rollRate, 0.0f);
  EXPECT_EQ(s.pitchInput, 0.0f);
  EXPECT_EQ(s.thrust, 0.003);
  f.step.handle({Kind::Resume});
  EXPECT_FALSE(f.step.paused());
  f.step.handle(down(keys::kHome));
  EXPECT_EQ(s.thrust, 0.006);
}

TEST(FlightStep, PausedTheStepHandsBackTheLastReadingsWithoutTheirTouchdown) {
  Flight f;
  f.camera.SetPosition(nullptr, -17.5f, -59.0f, 0.0f);
  f.step.handle(down(keys::kUp));  // nose down onto the runway
  f.step.state().thrust = 0.75;
  std::optional<StepReadings> landed;
  for (int t = 0; t < 200 && !landed; ++t) {
    const StepReadings r = f.step.step();
    if (r.touchdown) {
      landed = r;
    }
  }
  ASSERT_TRUE(landed);
  f.step.handle({Kind::Pause});
  StepReadings expected = *landed;
  expected.touchdown.reset();
  EXPECT_EQ(f.step.step(), expected);
  EXPECT_EQ(f.step.step(), expected);
}

TEST(FlightStep, ARestartedFlightIsAFreshStartsBitForBit) {
  Flight fresh;
  const std::vector<Snapshot> expected = fly(fresh, takeOffAndTurn, 500);

  // Airborne, turning, banked, with a turn set on the camera frame and thrust set.
  Flight f;
  fly(f, takeOffAndTurn, 370);
  ASSERT_GT(f.camera.GetPosition(nullptr).y, -59.4f);
  ASSERT_NE(f.step.state().yawRate, 0.0f);
  const std::uint64_t ticks = f.step.ticks();
  f.step.handle({Kind::Restart});
  EXPECT_EQ(f.step.ticks(), ticks);  // the recorder's clock goes on
  const std::vector<Snapshot> after = fly(f, takeOffAndTurn, 500);
  for (std::size_t t = 0; t < after.size(); ++t) {
    ASSERT_EQ(after[t], expected[t]) << "tick " << t;
  }
  EXPECT_EQ(f.step.ticks(), ticks + 500);
}

TEST(FlightStep, ARestartIsStartUpsPlace) {
  Flight start;
  Flight f;
  fly(f, takeOffAndTurn, 400);
  f.step.handle({Kind::Restart});
  EXPECT_EQ(f.camera.parentFromLocal(), start.camera.parentFromLocal());
  const AircraftState& s = f.step.state();
  EXPECT_FALSE(s.thrust.has_value());
  EXPECT_EQ(s.turnInput, 0.0f);
  EXPECT_EQ(s.yawRate, 0.0f);
  EXPECT_EQ(s.rollRate, 0.0f);
  EXPECT_EQ(s.pitchInput, 0.0f);
  EXPECT_EQ(s.position, start.step.state().position);
  // The turn the camera frame had set is gone: an advance moves nothing.
  f.root.Update();
  EXPECT_EQ(f.camera.parentFromLocal(), start.camera.parentFromLocal());
}

TEST(FlightStep, ARestartWhilePausedStaysPausedAtTheStart) {
  Flight start;
  Flight f;
  fly(f, takeOffAndTurn, 400);
  f.step.handle({Kind::Pause});
  f.step.handle({Kind::Restart});
  EXPECT_TRUE(f.step.paused());
  EXPECT_EQ(f.camera.parentFromLocal(), start.camera.parentFromLocal());
  const StepReadings r = f.step.step();
  EXPECT_EQ(r.position, (scene::Vector3{-17.5f, -59.5f, -80.0f}));
  EXPECT_FALSE(r.thrust.has_value());
  EXPECT_EQ(r.speed, 0);
  EXPECT_EQ(r.headingDeg, 0);
}

// Positions set by hand between ticks: the readings measure from one tick's top to the
// next's, at 60 ticks a second.
TEST(FlightStep, SpeedAndClimbAreTheMoveBetweenTwoTicksTopsTimesSixty) {
  struct Case {
    const char* name;
    scene::Vector3 from, to;
    double speed, climb;
  };
  const Case cases[] = {
      {"forward along z", {-17.5f, -59.5f, -80}, {-17.5f, -59.5f, -79.5f}, 30, 0},
      {"a 3-4-5 triangle in x and z", {0, -50, 0}, {3, -50, 4}, 300, 0},
      {"sinking a quarter", {0, -50, 0}, {0, -50.25f, 0}, 15, -15},
      {"climbing and moving", {0, -40, 0}, {0, -38, 1.5f}, 150, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Flight f;
    f.camera.SetPosition(nullptr, c.from.x, c.from.y, c.from.z);
    const StepReadings first = f.step.step();
    EXPECT_EQ(first.speed, 0);  // nothing to measure from yet
    EXPECT_EQ(first.climb, 0);
    f.camera.SetPosition(nullptr, c.to.x, c.to.y, c.to.z);
    const StepReadings second = f.step.step();
    EXPECT_EQ(second.position, c.to);
    EXPECT_EQ(second.speed, c.speed);
    EXPECT_EQ(second.climb, c.climb);
  }
}

TEST(FlightStep, AfterARestartSpeedAndClimbMeasureFromTheStartAgain) {
  Flight f;
  fly(f, takeOffAndTurn, 400);
  f.step.handle({Kind::Restart});
  const StepReadings r = f.step.step();
  EXPECT_EQ(r.speed, 0);
  EXPECT_EQ(r.climb, 0);
  EXPECT_FALSE(r.touchdown);
}

// Upside down in a climb the sink points up and grows until the height would overflow: the
// flight model puts the aircraft back at the runway start on that tick, and the next tick
// measures from the start again, as after a restart.
TEST(FlightStep, PutBackAtTheStartByAnOverflowTheReadingsStartAgain) {
  Flight start;
  Flight f;
  f.step.handle(down(keys::kHome));
  f.step.handle(up(keys::kHome));
  for (int t = 0; t < 300; ++t) {
    f.step.handle(down(keys::kDown));
    f.step.step();
  }
  f.step.handle(up(keys::kDown));
  int ticks = 0;
  for (; ticks < 100000 && f.camera.parentFromLocal() != start.camera.parentFromLocal(); ++ticks) {
    f.step.step();
  }
  ASSERT_EQ(f.camera.parentFromLocal(), start.camera.parentFromLocal()) << ticks;
  const StepReadings r = f.step.step();
  EXPECT_EQ(r.position, (scene::Vector3{-17.5f, -59.5f, -80.0f}));
  EXPECT_EQ(r.speed, 0);
  EXPECT_EQ(r.climb, 0);
  EXPECT_FALSE(r.touchdown);
}

TEST(FlightStep, HeadingBankAndPitchOfTheCamerasAxes) {
  struct Case {
    const char* name;
    std::function<void(scene::Frame&)> turn;
    double heading, bank, pitch;
  };
  const Case cases[] = {
      {"down the runway", [](scene::Frame&) {}, 0, 0, 0},
      {"a quarter right",
       [](scene::Frame& c) { c.AddRotation(scene::Combine::Before, 0, 1, 0, kHalfTurn / 2); }, 90,
       0, 0},
      {"a quarter left",
       [](scene::Frame& c) { c.AddRotation(scene::Combine::Before, 0, 1, 0, -kHalfTurn / 2); }, 270,
       0, 0},
      {"back up the runway",
       [](scene::Frame& c) { c.AddRotation(scene::Combine::Before, 0, 1, 0, 3); }, 3 * 180 / kPi, 0,
       0},
      {"a little left of the runway",
       [](scene::Frame& c) { c.AddRotation(scene::Combine::Before, 0, 1, 0, -0.001f); },
       360 - 0.001f * 180 / kPi, 0, 0},
      // Left arrow: the right wing rises, banked left.
      {"banked left", [](scene::Frame& c) { c.AddRotation(scene::Combine::Before, 0, 0, 1, 0.3f); },
       0, -0.3f * 180 / kPi, 0},
      // Up arrow: the nose goes down.
      {"nose down", [](scene::Frame& c) { c.AddRotation(scene::Combine::Before, 1, 0, 0, 0.2f); },
       0, 0, -0.2f * 180 / kPi},
      {"nose up, then banked right",
       [](scene::Frame& c) {
         c.AddRotation(scene::Combine::Before, 1, 0, 0, -0.25f);
         c.AddRotation(scene::Combine::Before, 0, 0, 1, -0.5f);
       },
       0, 0.5f * 180 / kPi, 0.25f * 180 / kPi},
      {"upside down",
       [](scene::Frame& c) { c.AddRotation(scene::Combine::Before, 0, 0, 1, kHalfTurn); }, 0, 180,
       0},
      {"turned right, then nose up",
       [](scene::Frame& c) {
         c.AddRotation(scene::Combine::Before, 0, 1, 0, 1);
         c.AddRotation(scene::Combine::Before, 1, 0, 0, -0.5f);
       },
       180 / kPi, 0, 0.5f * 180 / kPi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Flight f;
    c.turn(f.camera);
    const StepReadings r = f.step.step();
    EXPECT_NEAR(r.headingDeg, c.heading, kDegreeTolerance);
    EXPECT_GE(r.headingDeg, 0);
    EXPECT_LT(r.headingDeg, 360);
    EXPECT_NEAR(std::abs(r.bankDeg), std::abs(c.bank), kDegreeTolerance);
    if (std::abs(c.bank) < 179) {
      EXPECT_NEAR(r.bankDeg, c.bank, kDegreeTolerance);
    }
    EXPECT_NEAR(r.pitchDeg, c.pitch, kDegreeTolerance);
  }
  // At the start, the values are exact.
  Flight f;
  const StepReadings r = f.step.step();
  EXPECT_EQ(r.headingDeg, 0);
  EXPECT_FALSE(std::signbit(r.headingDeg));
  EXPECT_EQ(r.bankDeg, 0);
  EXPECT_EQ(r.pitchDeg, 0);
}

TEST(FlightStep, TicksCountStepsNotPausedOnesNorRestarts) {
  Flight f;
  EXPECT_EQ(f.step.ticks(), 0u);
  f.step.step();
  f.step.step();
  EXPECT_EQ(f.step.ticks(), 2u);
  f.step.handle({Kind::Pause});
  f.step.step();
  EXPECT_EQ(f.step.ticks(), 2u);
  f.step.handle({Kind::Resume});
  f.step.handle({Kind::Restart});
  EXPECT_EQ(f.step.ticks(), 2u);
  f.step.step();
  EXPECT_EQ(f.step.ticks(), 3u);
}

TEST(Touchdown, GradesBySinkRate) {
  struct Case {
    double climb;
    TouchdownGrade grade;
  };
  const Case cases[] = {
      {0, TouchdownGrade::Smooth},
      {-1.5, TouchdownGrade::Smooth},
      {std::nextafter(-1.5, -2.0), TouchdownGrade::Firm},
      {-3, TouchdownGrade::Firm},
      {-4.5, TouchdownGrade::Firm},
      {std::nextafter(-4.5, -5.0), TouchdownGrade::Hard},
      {-30, TouchdownGrade::Hard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.climb);
    EXPECT_EQ(touchdownGrade(c.climb), c.grade);
  }
}

TEST(Touchdown, TheRunwaysOwnRectangleEdgesIncluded) {
  struct Case {
    const char* name;
    float x, z;
    bool on;
  };
  const Case cases[] = {
      {"centre line, middle", -17.5f, 0, true},
      {"left edge", -20, 0, true},
      {"right edge", -15, 0, true},
      {"near end", -17.5f, -95, true},
      {"far end", -17.5f, 95, true},
      {"corner", -20, 95, true},
      {"just left of it", std::nextafter(-20.0f, -21.0f), 0, false},
      {"just right of it", std::nextafter(-15.0f, 0.0f), 0, false},
      {"just before it", -17.5f, std::nextafter(-95.0f, -96.0f), false},
      {"just past it", -17.5f, std::nextafter(95.0f, 96.0f), false},
      {"the dark base beside it", -22, 0, false},
      {"the grass", 100, 300, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(onRunway(c.x, c.z), c.on);
  }
}

/// Flies from `start`, airborne, nose down by `noseDownTicks` ticks of Up at thrust 0.75,
/// until a touchdown or 2000 ticks; the touchdown and the ticks' readings.
struct Landing {
  std::optional<Touchdown> touchdown;
  std::vector<StepReadings> readings;
};

Landing descend(scene::Vector3 start, int noseDownTicks, double thrust) {
  Flight f;
  f.camera.SetPosition(nullptr, start.x, start.y, start.z);
  f.step.state().thrust = thrust;
  Landing landing;
  for (int t = 0; t < 2000; ++t) {
    f.step.handle(t < noseDownTicks ? down(keys::kUp) : up(keys::kUp));
    landing.readings.push_back(f.step.step());
    if (landing.readings.back().touchdown) {
      landing.touchdown = landing.readings.back().touchdown;
      // The aircraft stays down: no second touchdown while it rolls on.
      for (int more = 0; more < 30; ++more) {
        EXPECT_FALSE(f.step.step().touchdown);
      }
      break;
    }
  }
  return landing;
}

TEST(Touchdown, IsToldOnTheTickTheAircraftComesDownFromTheAirOntoTheGround) {
  struct Case {
    const char* name;
    scene::Vector3 start;
    int noseDownTicks;
    double thrust;
    bool onRunway;
    TouchdownGrade grade;
  };
  const Case cases[] = {
      // Nose down by 0.016 radians: about 0.7 units a second down at 45 a second.
      {"a shallow descent onto the runway",
       {-17.5f, -58.5f, -60},
       2,
       0.75,
       true,
       TouchdownGrade::Smooth},
      {"a steeper one onto the runway", {-17.5f, -57.5f, -60}, 8, 0.75, true, TouchdownGrade::Firm},
      {"a dive", {-17.5f, -40.0f, -90}, 60, 0.75, true, TouchdownGrade::Hard},
      {"beside the runway", {-23.0f, -58.5f, -60}, 2, 0.75, false, TouchdownGrade::Smooth},
      {"past its far end", {-17.5f, -58.5f, 90}, 2, 0.75, false, TouchdownGrade::Smooth},
      // Short of the holding thrust it sinks by itself, slowly near the ground.
      {"sinking without thrust", {-17.5f, -59.0f, 0}, 0, 0.0, true, TouchdownGrade::Smooth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Landing landing = descend(c.start, c.noseDownTicks, c.thrust);
    ASSERT_TRUE(landing.touchdown);
    const Touchdown& t = *landing.touchdown;
    const std::size_t at = landing.readings.size() - 1;
    ASSERT_GT(at, 0u);
    const StepReadings& now = landing.readings[at];
    const StepReadings& before = landing.readings[at - 1];
    // Airborne at the top of the tick before, on the ground at the top of this one.
    EXPECT_GT(before.position.y, -59.4f);
    EXPECT_LE(now.position.y, -59.4f);
    EXPECT_EQ(t.tick, at);
    EXPECT_EQ(t.onRunway, c.onRunway);
    EXPECT_EQ(t.climb, now.climb);
    EXPECT_EQ(t.climb, (static_cast<double>(now.position.y) - before.position.y) * 60);
    EXPECT_LT(t.climb, 0);
    EXPECT_EQ(t.grade, c.grade) << "climb " << t.climb;
  }
}

TEST(Touchdown, NoneAtTheStartNorWhereTheGroundIsNeverLeft) {
  Flight f;
  f.step.handle(down(keys::kHome));
  for (int t = 0; t < 100; ++t) {
    EXPECT_FALSE(f.step.step().touchdown);
  }
  // Put back on the ground from the air by a restart: no landing.
  Flight g;
  g.camera.SetPosition(nullptr, -17.5f, -50.0f, 0.0f);
  g.step.step();
  g.step.handle({Kind::Restart});
  EXPECT_FALSE(g.step.step().touchdown);
}

/// A player who reads only the instruments (altitude, X, Z, climb, heading, pitch) and
/// presses keys as a person would hold them, one key event a tick at most per pair: thrust
/// up to 0.78, a climb to 8 units, a left turn back past the runway's far end onto its centre
/// line, a descent that eases off near the ground.
class CircuitPilot {
 public:
  /// The keys for the next tick, from what the last one showed.
  std::vector<FlightEvent> keys(const StepReadings& r) {
    using namespace keys;
    std::vector<FlightEvent> events;
    if (held_ != 0) {
      events.push_back(up(std::exchange(held_, 0)));
    }
    const double altitude = static_cast<double>(r.position.y) + 59.5;
    const double headingRate = lastHeading_ ? wrap(r.headingDeg - *lastHeading_) : 0;
    lastHeading_ = r.headingDeg;
    if (valueOrZero(r.thrust) < 0.78) {
      press(events, kHome);
      return events;
    }
    // The heading wanted: down the runway at first; past z 450, back along its centre line,
    // turning left (the shorter way round would be either).
    double wantedHeading = 0;
    if (r.position.z > 450 && !turned_) {
      turned_ = true;
    }
    double headingError = 0;
    if (turned_) {
      const double crossTrack = static_cast<double>(r.position.x) + 17.5;
      wantedHeading = 180 + std::clamp(2.0 * crossTrack, -30.0, 30.0);
      headingError = wrap(wantedHeading - r.headingDeg);
      if (!linedUp_ && headingError > 90) {
        headingError -= 360;  // keep turning left
      }
      if (std::abs(headingError) < 20 && std::abs(crossTrack) < 5) {
        linedUp_ = true;
      }
    }
    const double wantedRate = std::clamp(0.05 * headingError, -1.1, 1.1);  // degrees a tick
    // Climb to 8, hold it, and come down once lined up and close enough.
    double wantedClimb = std::clamp(2.0 * (8 - altitude), -3.0, 5.0);
    if (linedUp_ && r.position.z < 420) {
      wantedClimb = -std::clamp(0.5 * altitude, 0.4, 3.0);
    }
    const double wantedPitch = wantedClimb / r.speed * 180 / kPi;
    if (r.speed > 1 && altitude > 0.5 && headingRate > wantedRate + 0.03) {
      press(events, kLeft);
    } else if (r.speed > 1 && altitude > 0.5 && headingRate < wantedRate - 0.03) {
      press(events, kRight);
    } else if (r.speed > 30 && r.pitchDeg < wantedPitch - 0.3) {
      press(events, kDown);
    } else if (r.speed > 30 && r.pitchDeg > wantedPitch + 0.3) {
      press(events, kUp);
    }
    return events;
  }

 private:
  static double wrap(double degrees) { return std::remainder(degrees, 360.0); }
  void press(std::vector<FlightEvent>& events, std::int16_t code) {
    events.push_back(down(code));
    held_ = code;
  }

  std::int16_t held_ = 0;  // the key pressed for the last tick, 0 for none
  std::optional<double> lastHeading_;
  bool turned_ = false;
  bool linedUp_ = false;
};

TEST(FlightStepCircuit, APlayerReadingTheInstrumentsTakesOffTurnsBackAndLandsOnTheRunway) {
  Flight f;
  CircuitPilot pilot;
  StepReadings r = f.step.step();
  double highest = 0;
  double farthest = 0;
  std::optional<Touchdown> landing;
  for (int t = 0; t < 60 * 120 && !landing; ++t) {
    for (const FlightEvent& e : pilot.keys(r)) {
      f.step.handle(e);
    }
    r = f.step.step();
    highest = std::max(highest, static_cast<double>(r.position.y) + 59.5);
    farthest = std::max(farthest, static_cast<double>(r.position.z));
    landing = r.touchdown;
  }
  ASSERT_TRUE(landing) << "no touchdown in two minutes";
  RecordProperty("touchdown tick", static_cast<int>(landing->tick));
  RecordProperty("touchdown climb", std::to_string(landing->climb));
  EXPECT_GT(highest, 6);
  EXPECT_GT(farthest, 400);
  EXPECT_GT(r.headingDeg, 150);  // back toward the start
  EXPECT_LT(r.headingDeg, 210);
  EXPECT_TRUE(landing->onRunway) << "x " << r.position.x << ", z " << r.position.z;
  EXPECT_EQ(landing->grade, TouchdownGrade::Smooth) << "climb " << landing->climb;
}

}  // namespace

}  // namespace tarvolo
