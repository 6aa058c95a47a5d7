// SPDX-License-Identifier: MIT
#include "scene/view_math.h"

#include "scene/scene.h"
#include "tests/support/error_cases.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec4.hpp>

#include <cmath>
#include <functional>
#include <numbers>

namespace scene {
namespace {

// Normalised device coordinates after a handful of single-precision operations.
constexpr float kTolerance = 1e-5f;

constexpr float kFront = 1;
constexpr float kBack = 9000;

// The normalised device coordinates of a scene point seen by a camera with that transform
// in a view of width x height.
glm::vec3 project(const glm::mat4& worldFromCamera, glm::vec3 point, float width, float height) {
  const glm::vec4 clip = clipFromEye(width, height, kFront, kBack) * eyeFromWorld(worldFromCamera) *
                         glm::vec4(point, 1);
  return glm::vec3(clip) / clip.w;
}

struct ProjectionRow {
  const char* name;
  float width;
  float height;
  glm::vec3 point;  // camera at the origin, looking along +z with +y up
  float ndcX;       // expected: (x / z) / half-extent, half-extent 0.5 on the larger side
  float ndcY;
};

const ProjectionRow kRows[] = {
    {"AheadIsTheCentre", 651, 291, {0, 0, 5}, 0, 0},
    {"RightIsPlusX", 651, 291, {1, 0, 5}, (1.0f / 5) / 0.5f, 0},
    {"LeftIsMinusX", 651, 291, {-2, 0, 10}, (-2.0f / 10) / 0.5f, 0},
    {"UpIsPlusY", 651, 291, {0, 0.5f, 5}, 0, (0.5f / 5) / (0.5f * 291 / 651)},
    {"HalfWidthAtUnitDistanceIsTheEdge", 651, 291, {2.5f, 0, 5}, 1, 0},
    {"TallViewHalfHeightIsTheEdge", 200, 400, {0, 3, 6}, 0, 1},
    {"TallViewNarrowerSide", 200, 400, {1, 0, 4}, (1.0f / 4) / (0.5f * 200 / 400), 0},
    {"SquareView", 300, 300, {-1, 1, 4}, -0.5f, 0.5f},
};

TEST(Projection, CameraLooksAlongPlusZWithXRightAndYUp) {
  for (const ProjectionRow& row : kRows) {
    SCOPED_TRACE(row.name);
    const glm::vec3 ndc = project(glm::mat4(1.0f), row.point, row.width, row.height);
    EXPECT_NEAR(ndc.x, row.ndcX, kTolerance);
    EXPECT_NEAR(ndc.y, row.ndcY, kTolerance);
    EXPECT_GT(ndc.z, -1);
    EXPECT_LT(ndc.z, 1);
  }
}

TEST(Projection, DepthRunsFromFrontToBack) {
  const glm::mat4 identity(1.0f);
  EXPECT_NEAR(project(identity, {0, 0, kFront}, 100, 100).z, -1, kTolerance);
  EXPECT_NEAR(project(identity, {0, 0, kBack}, 100, 100).z, 1, kTolerance);
  EXPECT_LT(project(identity, {0, 0, 0.5f}, 100, 100).z, -1);  // within a unit: clipped
  EXPECT_GT(project(identity, {0, 0, kBack * 1.01f}, 100, 100).z, 1);
  // Behind the eye is outside the view: clip w is negative.
  const glm::vec4 behind =
      clipFromEye(100, 100, kFront, kBack) * eyeFromWorld(identity) * glm::vec4(0, 0, -5, 1);
  EXPECT_LT(behind.w, 0);
}

TEST(Projection, FollowsTheCameraFrame) {
  // A camera at (10, 0, 0) turned a quarter about y looks along +x (about y +z turns toward
  // +x); its right is then -z.
  const glm::mat4 worldFromCamera =
      glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)),
                  std::numbers::pi_v<float> / 2, glm::vec3(0, 1, 0));
  // Scene rotations turn +z toward +x about +y, the same sense as glm's right-handed
  // rotation of a column vector (z' = -x sin + z cos, x' = x cos + z sin).
  const glm::vec3 ahead = project(worldFromCamera, {15, 0, 0}, 100, 100);
  EXPECT_NEAR(ahead.x, 0, kTolerance);
  EXPECT_NEAR(ahead.y, 0, kTolerance);
  const glm::vec3 right = project(worldFromCamera, {15, 0, -1}, 100, 100);
  EXPECT_NEAR(right.x, (1.0f / 5) / 0.5f, kTolerance);
}

TEST(Projection, RejectsViewsWithoutAreaAndBadDistances) {
  EXPECT_THROW(viewHalfExtents(0, 10), Error);
  EXPECT_THROW(viewHalfExtents(10, -1), Error);
  EXPECT_THROW(clipFromEye(10, 10, 1, 1), Error);
  EXPECT_THROW(clipFromEye(10, 10, 0, 10), Error);
}

TEST(Projection, TheMessagesWriteEachNumberAsTheShortestTextOfItsSingle) {
  const tarvolo::ErrorCase cases[] = {
      {"size", [] { viewHalfExtents(1e-9f, 0); }, "view: size 1e-09 x 0 has no area"},
      {"distances", [] { clipFromEye(10, 10, 1.5f, 1e-9f); },
       "view: clipping distances front 1.5, back 1e-09 are not 0 < front < back"},
  };
  tarvolo::expectErrors(cases, tarvolo::MessageMatch::Whole);
}

TEST(Lighting, TheFixedLightComesMostlyFromAboveAndGivesATopFaceItsOwnColor) {
  // (0.25, 1, -0.5) over its length, sqrt(1.3125) = 1.1456439.
  const glm::vec3 t = lighting::towardSun();
  EXPECT_NEAR(t.x, 0.2182179f, kTolerance);
  EXPECT_NEAR(t.y, 0.8728716f, kTolerance);
  EXPECT_NEAR(t.z, -0.4364358f, kTolerance);
  // A face turned up gets 0.45 + strength * 0.8728716 = 1: strength 0.55 * 1.1456439.
  EXPECT_NEAR(lighting::sunStrength(), 0.6301042f, kTolerance);
}

}  // namespace
}  // namespace scene
