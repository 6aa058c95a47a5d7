// SPDX-License-Identifier: MIT
#include "scene/scene.h"

#include "tests/support/error_cases.h"
#include "tests/support/exact_pose.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace scene {
namespace {

// Single-precision matrix products of a few terms: a handful of ulps of 1.
constexpr float kTolerance = 1e-5f;
constexpr float kHalfTurn = std::numbers::pi_v<float>;
constexpr float kQuarterTurn = kHalfTurn / 2;

// The fourth component is 0, so the frame's translation drops out and the result depends on its
// axes alone, wherever the frame stands.
glm::vec3 worldDirection(const Frame& frame, glm::vec3 localDirection) {
  return glm::vec3(frame.worldFromLocal() * glm::vec4(localDirection, 0.0f));
}

// The tolerance is absolute, not scaled by the value, so it suits the small coordinates used here.
// EXPECT_NEAR does not stop the test, so one run shows all components that are off.
void expectNear(glm::vec3 actual, glm::vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
  EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// glm stores matrices by column, so the first index picks the column: columns 0 to 2 are the axes
// and column 3 is the origin. Swapping the indices would compare against the transpose.
void expectNear(const glm::mat4& actual, const glm::mat4& expected) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      EXPECT_NEAR(actual[c][r], expected[c][r], kTolerance) << "column " << c << " row " << r;
    }
  }
}

using exact::Pose;
using exact::turn;

// Checks a single-precision matrix against a double-precision pose, which is narrowed just before
// the comparison. The bottom row of the matrix is not looked at.
void expectNear(const glm::mat4& actual, const Pose& expected) {
  for (int c = 0; c < 3; ++c) {
    expectNear(glm::vec3(actual[c]), glm::vec3(expected.axes[c]));
  }
  expectNear(glm::vec3(actual[3]), glm::vec3(expected.origin));
}

double orthonormalityError(const Frame& f) {
  return exact::orthonormalityError(glm::mat3(f.parentFromLocal()));
}

// The members are initialised in the order they are declared, so root has to come first: the two
// references below it are taken from it and are valid only as long as it lives. gtest builds a new
// fixture for each test, so no pose carries over from one test to the next.
class SceneTest : public ::testing::Test {
 protected:
  Root root;
  Frame& scene = root.SceneFrame();
  Frame& frame = root.CreateFrame(scene);
};

// One expected result of a positive quarter turn about `axis`: the direction `from` ends up where
// `to` points.
struct RotationSense {
  const char* name;
  glm::vec3 axis;
  glm::vec3 from;
  glm::vec3 to;
};

// A quarter turn by a positive angle: about x +y goes to +z and +z to -y, about y +z
// goes to +x, about z +x goes to +y.
constexpr RotationSense kRotationSenses[] = {
    {"x turns +y toward +z", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {"x turns +z toward -y", {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {"y turns +z toward +x", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    {"y turns +x toward -z", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {"z turns +x toward +y", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {"z turns +y toward -x", {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
};

TEST_F(SceneTest, AddRotationTurnsInTheSenseOfEachAxis) {
  for (const auto& c : kRotationSenses) {
    SCOPED_TRACE(c.name);
    // A new frame for each row starts from the identity, so the turns of earlier rows do not add
    // up.
    Frame& f = root.CreateFrame(scene);
    f.AddRotation(Combine::Before, c.axis.x, c.axis.y, c.axis.z, kQuarterTurn);
    expectNear(worldDirection(f, c.from), c.to);
  }
}

TEST_F(SceneTest, SetRotationTurnsInTheSameSenseAsAddRotation) {
  for (const auto& c : kRotationSenses) {
    SCOPED_TRACE(c.name);
    Root r;
    Frame& f = r.CreateFrame(r.SceneFrame());
    // SetRotation sets a spin per update and Update applies it, so one Update gives one quarter
    // turn, comparable to a single AddRotation.
    f.SetRotation(nullptr, c.axis.x, c.axis.y, c.axis.z, kQuarterTurn);
    r.Update();
    expectNear(worldDirection(f, c.from), c.to);
  }
}

TEST_F(SceneTest, AddRotationCombinesBeforeTheExistingTransform) {
  frame.SetPosition(nullptr, 3, -2, 7);
  frame.AddRotation(Combine::Before, 0, 1, 0, 0.3f);
  frame.AddRotation(Combine::Before, 1, 2, 0, 0.7f);
  // The second turn is about the axis (1, 2, 0) of the frame's own, already turned, axes.
  Pose expected;
  // With column vectors, a turn about the frame's own axes multiplies on the right, so the first
  // turn stands leftmost. The second axis is not of unit length, so its length must not affect the
  // angle.
  expected.axes = turn({0, 1, 0}, 0.3f) * turn({1, 2, 0}, 0.7f);
  expected.origin = {3, -2, 7};
  expectNear(frame.parentFromLocal(), expected);
  // About the parent's axis (the other order) the frame would point elsewhere.
  const glm::dmat3 aboutParentAxis = turn({1, 2, 0}, 0.7f) * turn({0, 1, 0}, 0.3f);
  // Makes sure the two orders differ by far more than kTolerance. Without this, angles that
  // happened to give nearly equal results would let the check above pass for the wrong order.
  EXPECT_GT(glm::length(aboutParentAxis[2] - expected.axes[2]), 0.01);
  // A rotation about the frame's own origin keeps the position.
  expectNear(frame.GetPosition(nullptr), {3, -2, 7});
}

TEST_F(SceneTest, AddTranslationMovesAlongTheFramesOwnAxes) {
  frame.SetPosition(nullptr, 1, 2, 3);
  frame.AddRotation(Combine::Before, 0, 1, 0,
                    kQuarterTurn);  // own +z now points along the scene's +x
  // Five units along the frame's own z are five along the scene's x, so x goes from 1 to 6 while y
  // and z stay.
  frame.AddTranslation(Combine::Before, 0, 0, 5);
  expectNear(frame.GetPosition(nullptr), {6, 2, 3});
  // Turning about the frame's own x takes its +y to where its +z pointed. The two units along y
  // below therefore add to the scene's x again: 6 + 2 = 8.
  frame.AddRotation(Combine::Before, 1, 0, 0,
                    kQuarterTurn);  // own +y now points along the scene's +x too
  frame.AddTranslation(Combine::Before, 0, 2, 0);
  expectNear(frame.GetPosition(nullptr), {8, 2, 3});
}

// Compared with EXPECT_EQ, not a tolerance: a position set and read without a reference must come
// back unrounded. Code that takes the null case through a world transform and back would fail
// here.
TEST_F(SceneTest, SetPositionWithoutReferenceReadsBackTheSameBits) {
  const float values[] = {-17.5f, -59.5f, -80.0f, 1e-30f, -59.975f, 12345.678f, 0.1f};
  // The frame is turned first, so that a position passed through its axes would pick up rounding
  // and show up below.
  frame.AddRotation(Combine::Before, 1, 1, 0, 0.4f);
  for (float v : values) {
    SCOPED_TRACE(v);
    frame.SetPosition(nullptr, v, -v, v / 3);
    const Vector3 p = frame.GetPosition(nullptr);
    EXPECT_EQ(p.x, v);
    EXPECT_EQ(p.y, -v);
    EXPECT_EQ(p.z, v / 3);
  }
}

TEST_F(SceneTest, ChildFollowsItsParent) {
  Frame& child = root.CreateFrame(frame);
  child.SetPosition(nullptr, 0, 0, 0.25f);
  // The parent moves after the child was placed, so the child's place in the scene has to be
  // worked out from the parent's present pose. The child's z offset then points along the scene's
  // x: 5 + 0.25 = 5.25.
  frame.SetPosition(nullptr, 5, 6, 7);
  frame.AddRotation(Combine::Before, 0, 1, 0, kQuarterTurn);
  expectNear(child.GetPosition(&scene), {5.25f, 6, 7});
  expectNear(child.GetPosition(nullptr), {0, 0, 0.25f});
  ASSERT_EQ(frame.children().size(), 1u);
  EXPECT_EQ(frame.children()[0], &child);
  EXPECT_EQ(child.parent(), &frame);
}

/// Which frame a call takes as its reference.
enum class Reference { kNone, kParent, kScene, kOther, kItself };

struct ReferenceRow {
  const char* name;
  Reference reference;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of ReferenceRow.
// Failures then show the row's name instead of its raw bytes.
void PrintTo(const ReferenceRow& row, std::ostream* os) { *os << row.name; }

/// A parent both turned and moved, a frame on it with a turn and place of its own, and
/// another frame turned and moved differently: built through the scene's operations, and
/// worked out beside them as independent poses.
class TurnedParentTest : public ::testing::TestWithParam<ReferenceRow> {
 protected:
  // None of these angles is a multiple of a quarter turn, and parent and other each turn about two
  // axes. A swapped order, a missing inverse or a wrong frame therefore gives a visibly different
  // pose instead of matching by symmetry.
  static constexpr float kParentYawRad = 0.6f;
  static constexpr float kParentPitchRad = -0.35f;
  static constexpr float kFrameRollRad = 0.3f;
  static constexpr float kOtherRollRad = 0.8f;
  static constexpr float kOtherYawRad = -0.5f;

  // Each frame is built twice, once by scene calls and once as a pose, and the two must be changed
  // together. In the poses, the rotation added first stands leftmost, because Combine::Before
  // turns about axes already turned.
  TurnedParentTest() {
    parent.SetPosition(nullptr, 4, -3, 6);
    parent.AddRotation(Combine::Before, 0, 1, 0, kParentYawRad);
    parent.AddRotation(Combine::Before, 1, 0, 0, kParentPitchRad);
    parentPose = {turn({0, 1, 0}, kParentYawRad) * turn({1, 0, 0}, kParentPitchRad), {4, -3, 6}};

    frame.SetPosition(nullptr, 1, 2, -1.5f);
    frame.AddRotation(Combine::Before, 0, 0, 1, kFrameRollRad);
    framePose = {turn({0, 0, 1}, kFrameRollRad), {1, 2, -1.5}};

    other.SetPosition(nullptr, -2, 1, 3);
    other.AddRotation(Combine::Before, 0, 0, 1, kOtherRollRad);
    other.AddRotation(Combine::Before, 0, 1, 0, kOtherYawRad);
    otherPose = {turn({0, 0, 1}, kOtherRollRad) * turn({0, 1, 0}, kOtherYawRad), {-2, 1, 3}};
  }

  /// The row's reference frame.
  const Frame* reference() const {
    // Each enumerator returns from the switch, so the return after it serves only a value outside
    // the enumeration.
    switch (GetParam().reference) {
      case Reference::kNone: return nullptr;
      case Reference::kParent: return &parent;
      case Reference::kScene: return &scene;
      case Reference::kOther: return &other;
      case Reference::kItself: return &frame;
    }
    return nullptr;
  }

  /// The row's reference as a pose in the scene's coordinates, as the fixture built it.
  Pose referenceInWorld() const {
    // No reference and the parent share one pose, which states the rule that a null reference
    // means the parent, not the scene.
    switch (GetParam().reference) {
      case Reference::kNone:
      case Reference::kParent: return parentPose;
      case Reference::kScene: return {};
      case Reference::kOther: return otherPose;
      // Composes the frame's pose in its parent with the parent's pose in the scene. It uses the
      // stored poses, so it still gives the starting pose after a test has moved the frame.
      case Reference::kItself: return parentPose.of(framePose);
    }
    return {};
  }

  // The order of these declarations matters, since each initialiser uses a member above it. The
  // frame hangs on the parent, while the other frame hangs directly on the scene, so a reference
  // to it has to be resolved through the scene.
  Root root;
  Frame& scene = root.SceneFrame();
  Frame& parent = root.CreateFrame(scene);
  Frame& frame = root.CreateFrame(parent);
  Frame& other = root.CreateFrame(scene);
  Pose parentPose;  // in the scene's coordinates
  Pose framePose;   // in the parent's coordinates
  Pose otherPose;   // in the scene's coordinates
};

TEST_P(TurnedParentTest, SetPositionPlacesTheOriginInTheReferencesCoordinates) {
  const glm::vec3 given{0.5f, -1.25f, 2};
  // The expected place goes from the reference to the scene, then into the parent's coordinates.
  // With the parent as reference the two steps cancel and the given numbers come back; with the
  // frame itself, the origin shifts by the given amounts along the frame's own starting axes.
  const glm::dvec3 inWorld = referenceInWorld().point(given);
  frame.SetPosition(reference(), given.x, given.y, given.z);
  expectNear(frame.GetPosition(nullptr), glm::vec3(parentPose.localPoint(inWorld)));
  // Only the origin moves.
  expectNear(frame.worldFromLocal(), Pose{parentPose.axes * framePose.axes, inWorld});
}

TEST_P(TurnedParentTest, GetPositionGivesTheOriginInTheReferencesCoordinates) {
  // The origin is taken to the scene once and then expressed in the row's reference. For the frame
  // itself that gives the zero vector, and for the parent it gives framePose.origin.
  const glm::dvec3 inWorld = parentPose.point(framePose.origin);
  expectNear(frame.GetPosition(reference()), glm::vec3(referenceInWorld().localPoint(inWorld)));
}

TEST_P(TurnedParentTest, SetRotationSpinsAboutTheAxisInTheReferencesCoordinates) {
  constexpr float kSpinRad = 0.25f;
  constexpr int kSteps = 3;
  // The axis is not of unit length, so the test also shows that its length does not change the
  // speed of the spin.
  const glm::vec3 axis{0.25f, 0.5f, -0.125f};
  frame.SetRotation(reference(), axis.x, axis.y, axis.z, kSpinRad);
  const Pose before = parentPose.of(framePose);
  // Spun about its own axis, the frame keeps that axis where it was.
  const glm::dvec3 axisInWorld = referenceInWorld().direction(axis);
  for (int i = 0; i < kSteps; ++i) {
    root.Update();
  }
  // The spin multiplies on the left because its axis is given here in the scene's coordinates.
  // Three updates of 0.25 rad make one turn of 0.75 rad, and the origin stays where it was.
  expectNear(frame.worldFromLocal(),
             Pose{turn(axisInWorld, kSteps * kSpinRad) * before.axes, before.origin});
}

// The last argument turns the row names into test names, so they must be unique and made of
// letters and digits, without the spaces that the SCOPED_TRACE names may have.
INSTANTIATE_TEST_SUITE_P(
    , TurnedParentTest,
    ::testing::Values(ReferenceRow{"NoReferenceMeansTheParent", Reference::kNone},
                      ReferenceRow{"TheParent", Reference::kParent},
                      ReferenceRow{"TheSceneFrame", Reference::kScene},
                      ReferenceRow{"AnotherTurnedAndMovedFrame", Reference::kOther},
                      ReferenceRow{"TheFrameItself", Reference::kItself}),
    [](const ::testing::TestParamInfo<ReferenceRow>& row) { return std::string(row.param.name); });

TEST_F(SceneTest, SetRotationIsAppliedOncePerUpdate) {
  frame.SetPosition(nullptr, 1, 2, 3);
  frame.SetRotation(nullptr, 0, 1, 0, 0.01f);
  const glm::mat4 start = frame.parentFromLocal();
  constexpr int kSteps = 50;
  for (int i = 0; i < kSteps; ++i) {
    root.Update();
  }
  // Fifty updates of 0.01 rad should add up to one turn of 0.5 rad, within the tolerance.
  glm::mat4 expected = glm::rotate(glm::mat4(1.0f), kSteps * 0.01f, glm::vec3(0, 1, 0)) * start;
  // The product above also swings the origin (1, 2, 3) around the parent's y axis. The spin turns
  // the frame in place, so the starting origin is put back into the expected matrix.
  expected[3] = start[3];
  expectNear(frame.parentFromLocal(), expected);
  expectNear(frame.GetPosition(nullptr), {1, 2, 3});
}

TEST_F(SceneTest, SetRotationReplacesThePreviousSetting) {
  frame.SetRotation(nullptr, 0, 1, 0, 0.5f);
  // The second call takes the place of the first, so the update turns by 0.25 rad about x, with
  // nothing left of the 0.5 rad about y.
  frame.SetRotation(nullptr, 1, 0, 0, 0.25f);
  root.Update();
  expectNear(frame.parentFromLocal(), glm::rotate(glm::mat4(1.0f), 0.25f, glm::vec3(1, 0, 0)));
  // An angle of 0 stops the spin but does not undo it: the next update leaves the frame at the
  // 0.25 rad it had reached.
  frame.SetRotation(nullptr, 1, 0, 0, 0);
  root.Update();
  expectNear(frame.parentFromLocal(), glm::rotate(glm::mat4(1.0f), 0.25f, glm::vec3(1, 0, 0)));
}

// The axes after many turns: orthonormal to this (the largest entry of |B^T B - I|), and
// as close to where exact turns point them, each single-precision turn being off by
// about an ulp of 1.
constexpr double kLongRunOrthonormality = 1e-5;
// A single-precision ulp of 1 is about 1.2e-7. If 100,000 such errors all pulled the same way they
// would reach about 0.012; growing like a random walk they come to about 316 x 1.2e-7 = 3.8e-5,
// which is inside this bound.
constexpr double kLongRunDirection = 1e-4;

/// A turn of a frame about one of a few mixed axes, by one of a few small angles.
struct MixedTurn {
  glm::vec3 axis;
  float angleRad;
};

// The angles have both signs and several axes are not of unit length, so the long run covers more
// than one steady turn about one axis.
constexpr MixedTurn kMixedTurns[] = {
    {{0, 0, 1}, 0.02f},      {{1, 0, 0}, 0.007853982f},   {{0, 1, 0}, -0.013f},
    {{1, 2, -0.5f}, 0.011f}, {{-0.3f, 1, 0.7f}, -0.017f}, {{0, 0, 1}, -0.02f},
    {{1, 0, 0}, -0.005f},
};

// The two ways of turning multiply on opposite sides of the frame's matrix, so each needs its own
// long run.
struct LongRunRow {
  const char* name;
  bool aboutOwnAxes;  // AddRotation; otherwise the spin of SetRotation, about the parent's
};

constexpr LongRunRow kLongRunRows[] = {
    {"AddRotation about its own axes", true},
    {"SetRotation's spin about the parent's axes", false},
};

TEST(SceneLongRun, AHundredThousandTurnsAboutMixedAxesLeaveTheAxesOrthonormal) {
  constexpr int kTurns = 100'000;
  for (const LongRunRow& row : kLongRunRows) {
    SCOPED_TRACE(row.name);
    Root root;
    Frame& frame = root.CreateFrame(root.SceneFrame());
    frame.SetPosition(nullptr, 3, -2, 7);
    Pose expected;
    expected.origin = {3, -2, 7};
    for (int i = 0; i < kTurns; ++i) {
      // Goes through the table in a cycle. 100,000 is 14,285 rounds of seven and five more, so the
      // run ends after the fifth entry, not at the end of a round.
      const MixedTurn& t = kMixedTurns[static_cast<std::size_t>(i) % std::size(kMixedTurns)];
      const glm::dmat3 exact = turn(t.axis, t.angleRad);
      if (row.aboutOwnAxes) {
        frame.AddRotation(Combine::Before, t.axis.x, t.axis.y, t.axis.z, t.angleRad);
        // The exact turn goes on the right for the frame's own axes and on the left, in the other
        // branch, for the parent's. The reference is kept in double precision, so its own rounding
        // is negligible beside the bounds.
        expected.axes = expected.axes * exact;
      } else {
        frame.SetRotation(nullptr, t.axis.x, t.axis.y, t.axis.z, t.angleRad);
        // One Update per SetRotation applies that turn once. A second one would repeat it and
        // leave the expected axes behind.
        root.Update();
        expected.axes = exact * expected.axes;
      }
    }
    EXPECT_LT(orthonormalityError(frame), kLongRunOrthonormality);
    // Taking out the drift does not turn the frame: it points where the exact turns do.
    for (int c = 0; c < 3; ++c) {
      const glm::dvec3 axis(frame.parentFromLocal()[c]);
      EXPECT_LT(glm::length(axis - expected.axes[c]), kLongRunDirection) << "axis " << c;
    }
    // Exact equality: neither the turns nor the removal of drift may touch the position, not even
    // in its last bit.
    EXPECT_EQ(frame.GetPosition(nullptr), (Vector3{3, -2, 7}));
  }
}

// The counterpart of the long run: correcting drift must not alter a result that is still a
// rotation. Both loops compare bits, and each expected matrix starts from the frame's current one,
// so no error builds up between the two sides.
TEST(SceneLongRun, ATurnOfAFrameThatIsStillARotationHasThePlainProductsBits) {
  Root root;
  Frame& frame = root.CreateFrame(root.SceneFrame());
  frame.SetPosition(nullptr, -17.5f, -59.5f, -80);
  // From the identity, and on from each turn's result: every one of them is still a rotation.
  for (const MixedTurn& t : kMixedTurns) {
    SCOPED_TRACE(t.angleRad);
    const glm::mat4 before = frame.parentFromLocal();
    frame.AddRotation(Combine::Before, t.axis.x, t.axis.y, t.axis.z, t.angleRad);
    // The expected value has to use the same operand order and glm::rotate call, since
    // single-precision products worked out another way may differ in the last bit.
    EXPECT_EQ(frame.parentFromLocal(), before * glm::rotate(glm::mat4(1.0f), t.angleRad, t.axis));
  }
  for (const MixedTurn& t : kMixedTurns) {
    SCOPED_TRACE(t.angleRad);
    // Worked out before Update changes the frame. The origin column is then restored, because the
    // spin leaves the frame in place.
    glm::mat4 expected = glm::rotate(glm::mat4(1.0f), t.angleRad, t.axis) * frame.parentFromLocal();
    expected[3] = frame.parentFromLocal()[3];
    frame.SetRotation(nullptr, t.axis.x, t.axis.y, t.axis.z, t.angleRad);
    root.Update();
    EXPECT_EQ(frame.parentFromLocal(), expected);
  }
}

TEST_F(SceneTest, NewFacesAreWhiteAndKeepTheirColor) {
  Mesh& box = root.CreateBox(5, 0.05f, 190);
  EXPECT_EQ(box.size(), glm::vec3(5, 0.05f, 190));
  // Colours one face through what GetFace returns. The loop asks for the faces again, so the
  // colour must have reached the mesh, and the other five must still be white.
  box.GetFace(4).SetColorRGB(0.5f, 0.9f, 0.5f);
  for (int i = 0; i < Mesh::kFaceCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(box.GetFace(i).color(),
              i == 4 ? (glm::vec3{0.5f, 0.9f, 0.5f}) : (glm::vec3{1, 1, 1}));
  }
}

TEST_F(SceneTest, SceneBackgroundLightAndViewportKeepWhatWasSet) {
  scene.SetSceneBackgroundRGB(0, 1, 1);
  EXPECT_EQ(root.background(), (glm::vec3{0, 1, 1}));
  Light& light = root.CreateLightRGB(LightType::Point, 1, 1, 1);
  // A new light has no range at all, which is kept apart from a range of 0.
  EXPECT_FALSE(light.range().has_value());
  light.SetRange(900);
  EXPECT_EQ(light.range(), 900.0f);
  frame.AddLight(light);
  EXPECT_EQ(frame.lights().front(), &light);
  Viewport viewport;
  viewport.SetBack(9000);
  EXPECT_EQ(viewport.back(), 9000.0f);
  // Setting the back distance leaves the front one at its starting value of 1.
  EXPECT_EQ(viewport.front(), 1.0f);
}

TEST(SceneErrors, BadArgumentsRaiseAClearError) {
  Root root;
  Root otherRoot;
  Frame& frame = root.CreateFrame(root.SceneFrame());
  // The foreign frame and mesh are valid in their own root, so belonging to another scene is the
  // one reason to refuse them.
  Frame& foreign = otherRoot.CreateFrame(otherRoot.SceneFrame());
  Mesh& box = root.CreateBox(1, 1, 1);
  Mesh& foreignBox = otherRoot.CreateBox(1, 1, 1);
  Viewport viewport;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();

  const tarvolo::ErrorCase cases[] = {
      {"AddRotation about a zero axis", [&] { frame.AddRotation(Combine::Before, 0, 0, 0, 1); },
       "zero length"},
      {"SetRotation about a zero axis", [&] { frame.SetRotation(nullptr, 0, 0, 0, 1); },
       "zero length"},
      {"face index -1", [&] { box.GetFace(-1); }, "outside 0 to 5"},
      {"face index 6", [&] { box.GetFace(6); }, "outside 0 to 5"},
      {"box of zero width", [&] { root.CreateBox(0, 1, 1); }, "not positive and finite"},
      {"box of negative height", [&] { root.CreateBox(1, -1, 1); }, "not positive and finite"},
      {"box of infinite depth", [&] { root.CreateBox(1, 1, inf); }, "not positive and finite"},
      {"box of NaN width", [&] { root.CreateBox(nan, 1, 1); }, "not positive and finite"},
      {"parent from another root", [&] { root.CreateFrame(foreign); }, "another scene"},
      {"position reference from another root", [&] { frame.SetPosition(&foreign, 0, 0, 0); },
       "another scene"},
      {"read reference from another root", [&] { frame.GetPosition(&foreign); }, "another scene"},
      {"rotation reference from another root", [&] { frame.SetRotation(&foreign, 0, 1, 0, 1); },
       "another scene"},
      {"mesh from another root", [&] { frame.AddVisual(foreignBox); }, "another scene"},
      {"NaN position", [&] { frame.SetPosition(nullptr, nan, 0, 0); }, "not a finite number"},
      {"infinite translation", [&] { frame.AddTranslation(Combine::Before, 0, -inf, 0); },
       "not a finite number"},
      {"NaN rotation angle", [&] { frame.AddRotation(Combine::Before, 0, 1, 0, nan); },
       "not a finite number"},
      {"negative light range", [&] { root.CreateLightRGB(LightType::Point, 1, 1, 1).SetRange(-1); },
       "negative"},
      {"back distance before the front", [&] { viewport.SetBack(0.5f); }, "front distance"},
  };
  // The rows hold just a telling piece of each message, so the rest of the wording can change
  // without breaking this test.
  tarvolo::expectErrors(cases, tarvolo::MessageMatch::Part);
  // Nothing was changed by the refused calls.
  EXPECT_EQ(frame.parentFromLocal(), glm::mat4(1.0f));
  // 100 is the back distance a viewport starts with, so the refused 0.5 was not stored.
  EXPECT_EQ(viewport.back(), 100.0f);
}

// A number in a message is the shortest text that reads back as the single it names, not
// a fixed six decimals (where 1e-9 would read "0.000000").
TEST(SceneErrors, MessagesWriteEachNumberAsTheShortestTextOfItsSingle) {
  Root root;
  Frame& frame = root.CreateFrame(root.SceneFrame());
  // Chosen for the "new origin" row: x is close to the largest single, about 3.4e38, so adding
  // 3e38 more gives inf, while y and z show how small and inexact numbers are written.
  frame.SetPosition(nullptr, 3e38f, 1e-9f, 0.1f);
  Viewport viewport;
  const float inf = std::numeric_limits<float>::infinity();

  const tarvolo::ErrorCase cases[] = {
      {"box size", [&] { root.CreateBox(0, 1e-9f, -1.5f); },
       "CreateBox: box size 0 x 1e-09 x -1.5 is not positive and finite"},
      {"light range", [&] { root.CreateLightRGB(LightType::Point, 1, 1, 1).SetRange(-1e-9f); },
       "SetRange: range -1e-09 is negative"},
      {"back distance", [&] { viewport.SetBack(0.5f); },
       "SetBack: back distance 0.5 is not beyond the front distance 1"},
      {"new origin", [&] { frame.AddTranslation(Combine::Before, 3e38f, 0, 0); },
       "AddTranslation: the frame's new origin (inf, 1e-09, 0.1) is not a finite place"},
      {"argument", [&] { frame.SetPosition(nullptr, 0, -inf, 0); },
       "SetPosition: argument is not a finite number (-inf)"},
  };
  tarvolo::expectErrors(cases, tarvolo::MessageMatch::Whole);
}

TEST(SceneErrors, AMoveBeyondTheSingleRangeIsRefusedAndTheFrameStaysPut) {
  Root root;
  Frame& parent = root.CreateFrame(root.SceneFrame());
  parent.AddRotation(Combine::Before, 0, 1, 0, 0.5f);
  Frame& frame = root.CreateFrame(parent);
  const float far = 3e38f;  // a further 3e38 overflows the single range
  // This place is still finite in the parent's coordinates. The calls below also pass finite
  // numbers, so it is the resulting origin that is refused, not an argument.
  frame.SetPosition(nullptr, far, 0, 0);
  Frame& farOut = root.CreateFrame(root.SceneFrame());
  // A point at (far, far, far) in this frame lies at 6e38 along each axis of the scene, beyond the
  // single range.
  farOut.SetPosition(nullptr, far, far, far);

  const tarvolo::ErrorCase cases[] = {
      {"forward along its own x", [&] { frame.AddTranslation(Combine::Before, far, 0, 0); },
       "not a finite place"},
      {"to a place given in a far-out frame", [&] { frame.SetPosition(&farOut, far, far, far); },
       "not a finite place"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each row, so each refusal is checked on its own for leaving the matrix bit
    // for bit as it was.
    const glm::mat4 before = frame.parentFromLocal();
    tarvolo::expectError(c, tarvolo::MessageMatch::Part);
    EXPECT_EQ(frame.parentFromLocal(), before);
  }
}

// What the renderer keeps between frames rests on these two: the frames moved since it last
// looked, and a count of every other change to what is drawn.
TEST(SceneChanges, TheMovedFramesAreListedOnceEachUntilTaken) {
  Root root;
  Frame& a = root.CreateFrame(root.SceneFrame());
  Frame& b = root.CreateFrame(root.SceneFrame());
  Frame& still = root.CreateFrame(root.SceneFrame());
  still.SetRotation(nullptr, 0, 1, 0, 0);  // a spin of nothing moves nothing
  // Empties the list, so that the check below sees just the moves made after this point.
  root.takeMovedFrames();
  b.AddRotation(Combine::Before, 1, 0, 0, 0.1f);
  a.SetPosition(nullptr, 1, 2, 3);
  a.AddTranslation(Combine::Before, 0, 0, 1);
  // Moves b a second time, with a as the reference. b must not be listed twice, and it keeps the
  // place of its first move, which is why the expected order is b, then a.
  b.SetPosition(&a, 0, 0, 1);
  root.Update();
  EXPECT_EQ(root.takeMovedFrames(), (std::vector<const Frame*>{&b, &a}));
  EXPECT_TRUE(root.takeMovedFrames().empty());
  a.SetRotation(nullptr, 0, 1, 0, 0.01f);
  root.Update();
  // A frame that was taken from the list is listed again when it next moves, here by its spin. b
  // does not hang on a, so it stays out.
  EXPECT_EQ(root.takeMovedFrames(), (std::vector<const Frame*>{&a}));
}

TEST(SceneChanges, EveryChangeButAMoveCounts) {
  Root root;
  Frame& frame = root.CreateFrame(root.SceneFrame());
  Mesh& box = root.CreateBox(1, 1, 1);
  Light& light = root.CreateLightRGB(LightType::Point, 1, 1, 1);
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"CreateFrame", [&] { root.CreateFrame(frame); }},
      {"AddVisual", [&] { frame.AddVisual(box); }},
      {"SetColorRGB", [&] { box.GetFace(3).SetColorRGB(0, 1, 0); }},
      {"AddLight", [&] { frame.AddLight(light); }},
      {"SetRange", [&] { light.SetRange(5); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    // Read again before each change, so every row has to alter the count by itself. The test asks
    // for a different value, not for a step of one.
    const std::uint64_t before = root.revision();
    change();
    EXPECT_NE(root.revision(), before);
  }
  // The other half of the rule: moves and turns leave the count alone, since they are reported
  // through takeMovedFrames instead.
  const std::uint64_t before = root.revision();
  frame.SetPosition(nullptr, 1, 1, 1);
  frame.AddRotation(Combine::Before, 0, 0, 1, 0.5f);
  EXPECT_EQ(root.revision(), before);
}

}  // namespace
}  // namespace scene
