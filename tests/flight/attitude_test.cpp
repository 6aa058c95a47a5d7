// SPDX-License-Identifier: MIT
#include "flight/attitude.h"

#include <gtest/gtest.h>

#include <glm/ext/matrix_transform.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <string>

namespace tarvolo {

namespace {

/// The matrix's columns are single-precision axes: angles agree to this, degrees.
constexpr double kToleranceDeg = 1e-4;

/// A camera frame from its own axes in scene coordinates: right, up, forward.
glm::mat4 frameOf(glm::vec3 right, glm::vec3 up, glm::vec3 forward) {
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(right, 0);
  m[1] = glm::vec4(up, 0);
  m[2] = glm::vec4(forward, 0);
  m[3] = glm::vec4(-17.5f, -40.0f, 12.0f, 1);  // where it stands does not matter
  return m;
}

float sinDeg(float degrees) { return std::sin(glm::radians(degrees)); }
float cosDeg(float degrees) { return std::cos(glm::radians(degrees)); }

struct AttitudeCase {
  const char* name;
  glm::mat4 frame;
  Attitude expected;
};

const AttitudeCase kAttitudeCases[] = {
    {"at the start, down the runway", glm::mat4(1.0f), {0, 0, 0}},
    {"turned right to +x", frameOf({0, 0, -1}, {0, 1, 0}, {1, 0, 0}), {90, 0, 0}},
    {"turned back along -z", frameOf({-1, 0, 0}, {0, 1, 0}, {0, 0, -1}), {180, 0, 0}},
    {"turned left to -x", frameOf({0, 0, 1}, {0, 1, 0}, {-1, 0, 0}), {270, 0, 0}},
    {"30 degrees right",
     frameOf({cosDeg(30), 0, -sinDeg(30)}, {0, 1, 0}, {sinDeg(30), 0, cosDeg(30)}),
     {30, 0, 0}},
    {"30 degrees left",
     frameOf({cosDeg(30), 0, sinDeg(30)}, {0, 1, 0}, {-sinDeg(30), 0, cosDeg(30)}),
     {330, 0, 0}},
    {"nose 10 degrees up",
     frameOf({1, 0, 0}, {0, cosDeg(10), -sinDeg(10)}, {0, sinDeg(10), cosDeg(10)}),
     {0, 0, 10}},
    {"right wing 20 degrees down",
     frameOf({cosDeg(20), -sinDeg(20), 0}, {sinDeg(20), cosDeg(20), 0}, {0, 0, 1}),
     {0, 20, 0}},
    {"left wing 20 degrees down",
     frameOf({cosDeg(20), sinDeg(20), 0}, {-sinDeg(20), cosDeg(20), 0}, {0, 0, 1}),
     {0, -20, 0}},
    {"nose straight up, the belly down the runway",
     frameOf({1, 0, 0}, {0, 0, -1}, {0, 1, 0}),
     {0, 0, 90}},
    {"nose straight up, the belly to +x", frameOf({0, 0, -1}, {-1, 0, 0}, {0, 1, 0}), {90, 0, 90}},
    {"nose straight down, the back down the runway",
     frameOf({1, 0, 0}, {0, 0, 1}, {0, -1, 0}),
     {0, 0, -90}},
    // Turned 30 right, then the nose 10 up, then the right wing 20 down, each about the
    // frame's own axes (GLM turns right-handed: up is -10 about x, right wing down -20
    // about z).
    {"turned, pitched and banked",
     glm::rotate(glm::rotate(glm::rotate(glm::mat4(1.0f), glm::radians(30.0f), {0, 1, 0}),
                             glm::radians(-10.0f), {1, 0, 0}),
                 glm::radians(-20.0f), {0, 0, 1}),
     {30, 20, 10}},
};

TEST(AttitudeTest, HeadingBankAndPitchOfTheCameraFrame) {
  for (const AttitudeCase& c : kAttitudeCases) {
    SCOPED_TRACE(c.name);
    const Attitude a = attitudeOf(c.frame);
    EXPECT_NEAR(a.headingDeg, c.expected.headingDeg, kToleranceDeg);
    EXPECT_NEAR(a.bankDeg, c.expected.bankDeg, kToleranceDeg);
    EXPECT_NEAR(a.pitchDeg, c.expected.pitchDeg, kToleranceDeg);
  }
}

TEST(AttitudeTest, UpsideDownTheBankIsAHalfTurnAndTheHeadingStaysInItsRange) {
  const Attitude inverted = attitudeOf(frameOf({-1, 0, 0}, {0, -1, 0}, {0, 0, 1}));
  EXPECT_NEAR(std::abs(inverted.bankDeg), 180, kToleranceDeg);
  EXPECT_NEAR(inverted.pitchDeg, 0, kToleranceDeg);
  // A hair left of +z: -6e-18 degrees, which added to 360 is 360; shown as 0.
  const Attitude left = attitudeOf(frameOf({1, 0, 0}, {0, 1, 0}, {-1e-19f, 0, 1}));
  EXPECT_GE(left.headingDeg, 0);
  EXPECT_LT(left.headingDeg, 360);
}

struct ShadeCase {
  const char* name;
  double bankDeg;
  double pitchDeg;
  double x;
  double y;
  IndicatorShade expected;
};

// The face from -1 to 1, y down. The horizon lies kIndicatorPitchRangeDeg (20) of pitch from
// the centre to an edge: 10 degrees nose up puts it half way down.
const ShadeCase kShadeCases[] = {
    {"level: sky above the middle", 0, 0, 0.8, -0.1, IndicatorShade::Sky},
    {"level: ground below it", 0, 0, 0.8, 0.1, IndicatorShade::Ground},
    {"nose 10 up: sky down to half way", 0, 10, 0.8, 0.4, IndicatorShade::Sky},
    {"nose 10 up: ground below half way", 0, 10, 0.8, 0.6, IndicatorShade::Ground},
    {"nose 10 down: ground up to half way", 0, -10, 0.8, -0.4, IndicatorShade::Ground},
    {"nose 10 down: sky above half way", 0, -10, 0.8, -0.6, IndicatorShade::Sky},
    // Banked 30 right the horizon's right end rises: at x 0.8 it lies at y -0.46.
    {"bank right: ground on the right above the middle", 30, 0, 0.8, -0.3, IndicatorShade::Ground},
    {"bank right: sky on the left below the middle", 30, 0, -0.8, 0.3, IndicatorShade::Sky},
    {"bank left: sky on the right below the middle", -30, 0, 0.8, 0.3, IndicatorShade::Sky},
    {"upside down: ground at the top", 180, 0, 0.8, -0.5, IndicatorShade::Ground},
    {"upside down: sky at the bottom", 180, 0, 0.8, 0.5, IndicatorShade::Sky},
    {"climbing steeply: all sky", 0, 30, 0.8, 0.95, IndicatorShade::Sky},
    {"diving 40 degrees: all ground", 0, -40, 0.8, -0.95, IndicatorShade::Ground},
    {"rung 10 degrees above the horizon", 0, 0, 0.1, -0.5, IndicatorShade::Rung},
    {"rung 10 degrees below the horizon", 0, 0, -0.1, 0.5, IndicatorShade::Rung},
    {"beside a rung it is sky", 0, 0, 0.3, -0.5, IndicatorShade::Sky},
    {"rungs move with the pitch", 0, 10, 0.1, 0, IndicatorShade::Rung},
    {"rungs turn with the bank", 90, 0, -0.5, 0.1, IndicatorShade::Rung},
    {"the aircraft's dot stays in the middle", 45, 15, 0, 0, IndicatorShade::Aircraft},
    {"its wings stay level", 45, 15, 0.4, 0, IndicatorShade::Aircraft},
    {"beyond the wings' ends", 0, 10, 0.7, 0, IndicatorShade::Sky},
};

TEST(AttitudeTest, IndicatorFaceShowsSkyGroundRungsAndTheAircraft) {
  for (const ShadeCase& c : kShadeCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IndicatorFace(c.bankDeg, c.pitchDeg).shade(c.x, c.y), c.expected);
  }
}

}  // namespace

}  // namespace tarvolo
