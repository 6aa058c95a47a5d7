/*
 * Checks the frame tree of a scene: how frames turn, move, nest and report positions, and which
 * arguments are refused. Most tests change a frame created from a Root, then read it back through
 * parentFromLocal, GetPosition or worldDirection and compare within kTolerance. AddRotation,
 * AddTranslation and SetPosition act at once, while SetRotation only stores a turn that each
 * root.Update() applies, so the tests of it must call Update before they read. A null reference
 * frame stands for the parent's coordinates. The last test runs a table of bad calls and matches
 * the text of the error each one raises.
 */
#include "canvas/scene.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

namespace canvas {
namespace {

// Single-precision matrix products of a few terms: a handful of ulps of 1.
constexpr float kTolerance = 1e-5f;
// Angles are in radians, as both the frame calls and glm::rotate take them here.
constexpr float kHalfTurn = std::numbers::pi_v<float>;
constexpr float kQuarterTurn = kHalfTurn / 2;

// The fourth component is 0, so the matrix's translation drops out and only the rotation acts on
// the direction.
glm::vec3 worldDirection(const Frame& frame, glm::vec3 localDirection) {
  return glm::vec3(frame.worldFromLocal() * glm::vec4(localDirection, 0.0f));
}

void expectNear(glm::vec3 actual, glm::vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
  EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

void expectNear(Vector3 actual, glm::vec3 expected) {
  expectNear(glm::vec3(actual.x, actual.y, actual.z), expected);
}

// glm matrices are indexed by column first, so actual[3] is the translation, and a failure message
// names the column before the row.
void expectNear(const glm::mat4& actual, const glm::mat4& expected) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      EXPECT_NEAR(actual[c][r], expected[c][r], kTolerance) << "column " << c << " row " << r;
    }
  }
}

// GoogleTest builds a new fixture for each test, so no rotation or position carries over. The
// members initialize in the order of declaration: root must stay first, then scene, because each
// later one is obtained from those before it.
class SceneTest : public ::testing::Test {
 protected:
  Root root;
  Frame& scene = root.sceneFrame();
  Frame& frame = root.CreateFrame(scene);
};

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
    // A new frame for each row, since AddRotation accumulates: on a shared frame the second row
    // would start from the first row's quarter turn.
    Frame& f = root.CreateFrame(scene);
    f.AddRotation(1, c.axis.x, c.axis.y, c.axis.z, kQuarterTurn);
    expectNear(worldDirection(f, c.from), c.to);
  }
}

TEST_F(SceneTest, SetRotationTurnsInTheSameSenseAsAddRotation) {
  for (const auto& c : kRotationSenses) {
    SCOPED_TRACE(c.name);
    Root r;
    Frame& f = r.CreateFrame(r.sceneFrame());
    f.SetRotation(nullptr, c.axis.x, c.axis.y, c.axis.z, kQuarterTurn);
    r.Update();
    expectNear(worldDirection(f, c.from), c.to);
  }
}

// The new rotation is multiplied on the right of the existing matrix, so it acts in the frame's
// own axes. The axis (1, 2, 0) is not of unit length; glm::rotate normalizes it, and the frame has
// to do the same to match.
TEST_F(SceneTest, AddRotationCombinesBeforeTheExistingTransform) {
  frame.SetPosition(nullptr, 3, -2, 7);
  frame.AddRotation(1, 0, 1, 0, 0.3f);
  const glm::mat4 before = frame.parentFromLocal();
  frame.AddRotation(1, 1, 2, 0, 0.7f);
  expectNear(frame.parentFromLocal(),
             before * glm::rotate(glm::mat4(1.0f), 0.7f, glm::vec3(1, 2, 0)));
  // A rotation about the frame's own origin keeps the position.
  expectNear(frame.GetPosition(nullptr), {3, -2, 7});
}

TEST_F(SceneTest, AddTranslationMovesAlongTheFramesOwnAxes) {
  frame.SetPosition(nullptr, 1, 2, 3);
  frame.AddRotation(1, 0, 1, 0, kQuarterTurn);  // own +z now points along the scene's +x
  // Five along the own +z takes the scene's x from 1 to 6; the later step of two along the own +y
  // takes it from 6 to 8.
  frame.AddTranslation(1, 0, 0, 5);
  expectNear(frame.GetPosition(nullptr), {6, 2, 3});
  frame.AddRotation(1, 1, 0, 0, kQuarterTurn);  // own +y now points along the scene's +x too
  frame.AddTranslation(1, 0, 2, 0);
  expectNear(frame.GetPosition(nullptr), {8, 2, 3});
}

// Compared exactly, not within the tolerance: the position has to be stored as given, with neither
// the rotation nor the old position entering into it. Adding a difference to the old position, for
// example, would lose 1e-30 right after -80.
TEST_F(SceneTest, SetPositionWithoutReferenceReadsBackTheSameBits) {
  const float values[] = {-17.5f, -59.5f, -80.0f, 1e-30f, -59.975f, 12345.678f, 0.1f};
  frame.AddRotation(1, 1, 1, 0, 0.4f);
  for (float v : values) {
    SCOPED_TRACE(v);
    frame.SetPosition(nullptr, v, -v, v / 3);
    const Vector3 p = frame.GetPosition(nullptr);
    EXPECT_EQ(p.x, v);
    EXPECT_EQ(p.y, -v);
    EXPECT_EQ(p.z, v / 3);
  }
}

TEST_F(SceneTest, SetPositionRelativeToItselfMovesAlongItsOwnAxes) {
  // From the origin, unrotated: exactly the given point.
  frame.SetPosition(&frame, -17.5f, -59.5f, -80);
  EXPECT_EQ(frame.GetPosition(nullptr), (Vector3{-17.5f, -59.5f, -80}));
  frame.AddRotation(1, 0, 1, 0, kHalfTurn);
  // The half turn about y maps (0, 1, 10) to (0, 1, -10) in the scene, so y goes from -59.5 to
  // -58.5 and z from -80 to -90.
  frame.SetPosition(&frame, 0, 1, 10);
  expectNear(frame.GetPosition(nullptr), {-17.5f, -58.5f, -90});
}

TEST_F(SceneTest, PositionRelativeToAnotherFrame) {
  Frame& other = root.CreateFrame(scene);
  other.SetPosition(nullptr, 10, 0, 0);
  other.AddRotation(1, 0, 1, 0, kQuarterTurn);  // other's +z is the scene's +x
  // Four along other's +z is four along the scene's +x, so the frame lands at 10 + 4 = 14.
  frame.SetPosition(&other, 0, 0, 4);
  expectNear(frame.GetPosition(nullptr), {14, 0, 0});
  expectNear(frame.GetPosition(&other), {0, 0, 4});
  expectNear(frame.GetPosition(&scene), {14, 0, 0});
}

TEST_F(SceneTest, ChildFollowsItsParent) {
  Frame& child = root.CreateFrame(frame);
  // Set before the parent moves, so the later reading shows that the child's place follows from
  // the parent's current transform: 0.25 along the parent's +z becomes 5 + 0.25 on the scene's x.
  child.SetPosition(nullptr, 0, 0, 0.25f);
  frame.SetPosition(nullptr, 5, 6, 7);
  frame.AddRotation(1, 0, 1, 0, kQuarterTurn);
  expectNear(child.GetPosition(&scene), {5.25f, 6, 7});
  expectNear(child.GetPosition(nullptr), {0, 0, 0.25f});
  ASSERT_EQ(frame.children().size(), 1u);
  EXPECT_EQ(frame.children()[0], &child);
  EXPECT_EQ(child.parent(), &frame);
}

TEST_F(SceneTest, SetRotationIsAppliedOncePerUpdate) {
  frame.SetPosition(nullptr, 1, 2, 3);
  frame.SetRotation(nullptr, 0, 1, 0, 0.01f);
  const glm::mat4 start = frame.parentFromLocal();
  constexpr int kSteps = 50;
  for (int i = 0; i < kSteps; ++i) {
    root.Update();
  }
  // Fifty updates of 0.01 add up to half a radian, multiplied on the left because the axis is in
  // the parent's coordinates.
  glm::mat4 expected = glm::rotate(glm::mat4(1.0f), kSteps * 0.01f, glm::vec3(0, 1, 0)) * start;
  // Multiplying on the left also swings the translation about the parent's origin. The spin leaves
  // the position alone, so the starting translation column is put back.
  expected[3] = start[3];
  expectNear(frame.parentFromLocal(), expected);
  expectNear(frame.GetPosition(nullptr), {1, 2, 3});
}

TEST_F(SceneTest, SetRotationReplacesThePreviousSetting) {
  frame.SetRotation(nullptr, 0, 1, 0, 0.5f);
  frame.SetRotation(nullptr, 1, 0, 0, 0.25f);
  root.Update();
  // Only the second setting shows, a quarter radian about x. The first left no trace, so
  // SetRotation itself does not turn the frame.
  expectNear(frame.parentFromLocal(), glm::rotate(glm::mat4(1.0f), 0.25f, glm::vec3(1, 0, 0)));
  // An angle of 0 ends the spin but keeps the orientation reached. The axis still has to be
  // non-zero, as a zero axis is refused.
  frame.SetRotation(nullptr, 1, 0, 0, 0);
  root.Update();
  expectNear(frame.parentFromLocal(), glm::rotate(glm::mat4(1.0f), 0.25f, glm::vec3(1, 0, 0)));
}

TEST_F(SceneTest, SetRotationAxisIsInTheParentsCoordinatesNotTheFramesOwn) {
  // Banked a quarter turn, the frame's own y axis lies along the scene's -x; the spin
  // must still turn it about the scene's vertical.
  frame.AddRotation(1, 0, 0, 1, kQuarterTurn);
  frame.SetRotation(nullptr, 0, 1, 0, kQuarterTurn);
  root.Update();
  // The spin stands to the left of the bank, the reverse of AddRotation's order. With the factors
  // swapped the turn would be about the frame's own y.
  const glm::mat4 expected = glm::rotate(glm::mat4(1.0f), kQuarterTurn, glm::vec3(0, 1, 0)) *
                             glm::rotate(glm::mat4(1.0f), kQuarterTurn, glm::vec3(0, 0, 1));
  expectNear(frame.parentFromLocal(), expected);
}

TEST_F(SceneTest, SetRotationAxisInAReferenceFrame) {
  Frame& reference = root.CreateFrame(scene);
  reference.AddRotation(1, 0, 0, 1, kQuarterTurn);  // reference's x is the scene's y
  frame.SetRotation(&reference, 1, 0, 0, kQuarterTurn);
  root.Update();
  // A quarter turn about the scene's y takes +z to +x; about the scene's own x it would have gone
  // to -y.
  expectNear(worldDirection(frame, {0, 0, 1}), {1, 0, 0});
}

TEST_F(SceneTest, NewFacesAreWhiteAndKeepTheirColour) {
  Mesh& box = root.CreateBox(5, 0.05f, 190);
  EXPECT_EQ(box.size(), glm::vec3(5, 0.05f, 190));
  // Painting through GetFace must reach the mesh itself, since the loop reads the colours back
  // through face, and the other five have to stay white.
  box.GetFace(4).SetColorRGB(0.5f, 0.9f, 0.5f);
  for (int i = 0; i < Mesh::kFaceCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(box.face(i).color(), i == 4 ? (Color{0.5f, 0.9f, 0.5f}) : (Color{1, 1, 1}));
  }
}

TEST_F(SceneTest, SceneBackgroundLightAndViewportKeepWhatWasSet) {
  scene.SetSceneBackgroundRGB(0, 1, 1);
  EXPECT_EQ(root.background(), (Color{0, 1, 1}));
  Light& light = root.CreateLightRGB(1, 1, 1, 1);
  EXPECT_FALSE(light.range().has_value());
  light.SetRange(900);
  EXPECT_EQ(light.range(), 900.0f);
  frame.AddLight(light);
  EXPECT_EQ(frame.lights().front(), &light);
  Viewport viewport;
  viewport.SetBack(9000);
  EXPECT_EQ(viewport.back(), 9000.0f);
  // The front distance was never set, so this is its initial value; the back distance is checked
  // against it.
  EXPECT_EQ(viewport.front(), 1.0f);
}

// Uses two roots of its own instead of the fixture, so that frames and meshes of one can be handed
// to the other.
TEST(SceneErrors, BadArgumentsRaiseAClearError) {
  Root root;
  Root otherRoot;
  Frame& frame = root.CreateFrame(root.sceneFrame());
  Frame& foreign = otherRoot.CreateFrame(otherRoot.sceneFrame());
  Mesh& box = root.CreateBox(1, 1, 1);
  Mesh& foreignBox = otherRoot.CreateBox(1, 1, 1);
  Viewport viewport;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();

  // The call is wrapped in a function so that it runs inside the try block below, not while the
  // table is built; message is a part of the expected text, not the whole.
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {"AddRotation about a zero axis", [&] { frame.AddRotation(1, 0, 0, 0, 1); }, "zero length"},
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
      {"infinite translation", [&] { frame.AddTranslation(1, 0, -inf, 0); }, "not a finite number"},
      {"NaN rotation angle", [&] { frame.AddRotation(1, 0, 1, 0, nan); }, "not a finite number"},
      {"combine other than before", [&] { frame.AddTranslation(0, 0, 0, 1); }, "combine type 0"},
      {"light type other than point", [&] { root.CreateLightRGB(3, 1, 1, 1); }, "light type 3"},
      {"negative light range", [&] { root.CreateLightRGB(1, 1, 1, 1).SetRange(-1); }, "negative"},
      {"back distance before the front", [&] { viewport.SetBack(0.5f); }, "front distance"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      // Reached only when the call returns normally. An exception of a type other than Error is
      // not caught here and fails the whole test.
      ADD_FAILURE() << "no error raised";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // Nothing was changed by the refused calls.
  EXPECT_EQ(frame.parentFromLocal(), glm::mat4(1.0f));
  // The refused 0.5 lies before the front distance of 1, so the back distance keeps its initial
  // 100.
  EXPECT_EQ(viewport.back(), 100.0f);
}

}  // namespace
}  // namespace canvas
