// SPDX-License-Identifier: MIT
// What the renderer keeps of a scene between frames, without OpenGL: where each box lies,
// its faces' colours, whether a point light reaches it, and which boxes a refresh after a
// move says to load again.
#include "canvas/kept_scene.h"

#include "canvas/error.h"

#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <functional>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace canvas {
namespace {

// Single-precision products of a few turns by a quarter: a handful of ulps of 1.
constexpr float kTolerance = 1e-5f;
constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2;

void expectNear(glm::vec3 actual, glm::vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
  EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

/// The draw that draws box `b`; fails the test when none does.
const Draw* drawOf(const KeptScene& kept, std::size_t b) {
  for (const Draw& d : kept.draws()) {
    if (b >= d.first && b < d.first + d.count) {
      return &d;
    }
  }
  ADD_FAILURE() << "no draw draws box " << b;
  return nullptr;
}

template <class Row>
std::string rowName(const ::testing::TestParamInfo<Row>& row) {
  return row.param.name;
}

// A box two units along x of its frame, which hangs under a frame five units ahead turned a
// quarter about y (+z toward +x, so the child's +x points along the scene's -z), which hangs
// under a frame at the scene's origin:
//   grandparent (0, 0, 0) -> parent (0, 0, 5), turned -> child (2, 0, 0) -> a 1 x 2 x 3 box.
// At first the box's centre lies at (0, 0, 5) + (0, 0, -2) = (0, 0, 3).
struct TurnedFamily {
  scene::Root root;
  scene::Frame& grandparent = root.CreateFrame(root.SceneFrame());
  scene::Frame& parent = root.CreateFrame(grandparent);
  scene::Frame& child = root.CreateFrame(parent);
  TurnedFamily() {
    parent.SetPosition(nullptr, 0, 0, 5);
    parent.AddRotation(scene::Combine::Before, 0, 1, 0, kQuarterTurn);
    child.SetPosition(nullptr, 2, 0, 0);
    child.AddVisual(root.CreateBox(1, 2, 3));
  }
};

struct PlacementCase {
  const char* name;
  std::function<void(TurnedFamily&)> move;
  glm::vec3 centre;  // the box's centre in the scene after the move
  glm::vec3 xAxis;   // where the box's own x axis points, its length the box's width (1)
};
void PrintTo(const PlacementCase& row, std::ostream* out) { *out << row.name; }

class KeptScenePlacement : public ::testing::TestWithParam<PlacementCase> {};

const PlacementCase kPlacementCases[] = {
    // (0, 0, 10) + (0, 0, -2)
    {"TheTurnedParentMoved",
     [](TurnedFamily& f) { f.parent.SetPosition(nullptr, 0, 0, 10); },
     {0, 0, 8},
     {0, 0, -1}},
    // Half a turn in all: the child's +x along the scene's -x, (0, 0, 5) + (-2, 0, 0).
    {"TheTurnedParentTurnedOnceMore",
     [](TurnedFamily& f) { f.parent.AddRotation(scene::Combine::Before, 0, 1, 0, kQuarterTurn); },
     {-2, 0, 5},
     {-1, 0, 0}},
    // The child's (0, 0, 2) is the scene's (2, 0, 0) from the parent's origin.
    {"TheChildMovedUnderItsTurnedParent",
     [](TurnedFamily& f) { f.child.SetPosition(nullptr, 0, 0, 2); },
     {2, 0, 5},
     {0, 0, -1}},
    // Both lower frames follow: (0, 3, 0) + (0, 0, 5) + (0, 0, -2).
    {"TheGrandparentMoved",
     [](TurnedFamily& f) { f.grandparent.SetPosition(nullptr, 0, 3, 0); },
     {0, 3, 3},
     {0, 0, -1}},
    // The grandparent's quarter turn about x (+y toward +z) takes the parent's (0, 0, 5)
    // to (0, -5, 0); the box's x axis, along the scene's -z, goes to +y, and the child's
    // offset with it: (0, -5, 0) + (0, 2, 0).
    {"TheGrandparentTurned",
     [](TurnedFamily& f) {
       f.grandparent.AddRotation(scene::Combine::Before, 1, 0, 0, kQuarterTurn);
     },
     {0, -3, 0},
     {0, 1, 0}},
};

TEST_P(KeptScenePlacement, ABoxUnderATurnedFrameMovedAfterTheFirstFrameLiesWhereItsFramesPutIt) {
  const PlacementCase& row = GetParam();
  TurnedFamily family;
  KeptScene kept;
  kept.refresh(family.root);
  ASSERT_EQ(kept.boxes().size(), 1u);
  expectNear(glm::vec3(kept.boxes()[0].worldFromBox[3]), {0, 0, 3});
  expectNear(glm::vec3(kept.boxes()[0].worldFromBox[0]), {0, 0, -1});

  row.move(family);
  const BoxReload reload = kept.refresh(family.root);
  EXPECT_FALSE(reload.all) << "a move alone keeps the scene";
  EXPECT_EQ(reload.first, 0u);
  EXPECT_EQ(reload.count, 1u);
  const glm::mat4& worldFromBox = kept.boxes()[0].worldFromBox;
  expectNear(glm::vec3(worldFromBox[3]), row.centre);
  expectNear(glm::vec3(worldFromBox[0]), row.xAxis);
  // The other axes keep the box's height (2) and depth (3).
  EXPECT_NEAR(glm::length(glm::vec3(worldFromBox[1])), 2, kTolerance);
  EXPECT_NEAR(glm::length(glm::vec3(worldFromBox[2])), 3, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(Moves, KeptScenePlacement, ::testing::ValuesIn(kPlacementCases),
                         rowName<PlacementCase>);

// A lamp at the origin whose light reaches 5 units; two boxes far from it, each on a frame
// of its own, and a third box on a child of the second's frame, all 1 unit wide.
struct LampScene {
  scene::Root root;
  scene::Frame& lamp = root.CreateFrame(root.SceneFrame());
  scene::Frame& first = root.CreateFrame(root.SceneFrame());
  scene::Frame& second = root.CreateFrame(root.SceneFrame());
  scene::Frame& secondsChild = root.CreateFrame(second);
  LampScene() {
    scene::Light& light = root.CreateLightRGB(scene::LightType::Point, 1, 0, 0);
    light.SetRange(5);
    lamp.AddLight(light);
    scene::Mesh& box = root.CreateBox(1, 1, 1);
    first.SetPosition(nullptr, 100, 0, 0);
    first.AddVisual(box);
    second.SetPosition(nullptr, 200, 0, 0);
    second.AddVisual(box);
    secondsChild.SetPosition(nullptr, 0, 0, 50);
    secondsChild.AddVisual(box);
  }
};

struct ReachCase {
  const char* name;
  std::function<void(LampScene&)> move;
  std::vector<bool> lit;  // by box, after the move
};
void PrintTo(const ReachCase& row, std::ostream* out) { *out << row.name; }

class KeptSceneReach : public ::testing::TestWithParam<ReachCase> {};

const ReachCase kReachCases[] = {
    // The box's near side at 3.5, within 5 of the lamp.
    {"ABoxMovedIntoReach",
     [](LampScene& s) { s.first.SetPosition(nullptr, 4, 0, 0); },
     {true, false, false}},
    {"ABoxMovedIntoReachBesideOthersThatStayUnlit",
     [](LampScene& s) { s.second.SetPosition(nullptr, 0, 3, 0); },
     {false, true, false}},
    // The child comes along to (0, -4, 50): still far away.
    {"AParentMovedCarriesItsChildsBoxIntoReach",
     [](LampScene& s) { s.second.SetPosition(nullptr, 0, -4, -50); },
     {false, false, true}},
    // Each box that moves is placed and lit, however many move before the next frame.
    {"TwoBoxesMovedIntoReachBeforeTheNextFrame",
     [](LampScene& s) {
       s.first.SetPosition(nullptr, 4, 0, 0);
       s.second.SetPosition(nullptr, 0, 3, 0);
     },
     {true, true, false}},
    // The near side at 5.5: just out of reach.
    {"ABoxMovedNearButNotIntoReach",
     [](LampScene& s) { s.first.SetPosition(nullptr, 6, 0, 0); },
     {false, false, false}},
};

TEST_P(KeptSceneReach, ABoxMovedAfterTheFirstFrameIsDrawnWithThePointLightsOnlyWhenOneReachesIt) {
  const ReachCase& row = GetParam();
  LampScene scene;
  KeptScene kept;
  kept.refresh(scene.root);
  ASSERT_EQ(kept.boxes().size(), 3u);
  ASSERT_EQ(kept.draws().size(), 1u) << "three unlit boxes in a row are one draw";
  EXPECT_FALSE(kept.draws()[0].lit);

  row.move(scene);
  kept.refresh(scene.root);
  for (std::size_t b = 0; b < 3; ++b) {
    SCOPED_TRACE("box " + std::to_string(b));
    EXPECT_EQ(kept.boxes()[b].lit, row.lit[b]);
    if (const Draw* d = drawOf(kept, b)) {
      EXPECT_EQ(d->lit, row.lit[b]);
      if (row.lit[b]) {
        EXPECT_EQ(d->count, 1u) << "the program with point lights draws a box at a time";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Moves, KeptSceneReach, ::testing::ValuesIn(kReachCases),
                         rowName<ReachCase>);

TEST(KeptSceneLighting, ABoxMovedOutOfReachIsDrawnWithoutThePointLightsAgain) {
  LampScene scene;
  scene.first.SetPosition(nullptr, 0, 0, 3);
  KeptScene kept;
  kept.refresh(scene.root);
  ASSERT_TRUE(kept.boxes()[0].lit);
  scene.first.SetPosition(nullptr, 0, 0, 30);
  kept.refresh(scene.root);
  EXPECT_FALSE(kept.boxes()[0].lit);
  ASSERT_EQ(kept.draws().size(), 1u);
  EXPECT_FALSE(kept.draws()[0].lit);
}

TEST(KeptSceneLighting, AFramesFirstBoxComingIntoReachIsDrawnLitWhenItsLastStaysUnlit) {
  // One frame, a box 4 wide and then one 1 wide, moved to 6.5 from the lamp: the wide box's
  // near side comes within the light's 5, the narrow one's (at 6) does not.
  LampScene scene;
  scene::Frame& pair = scene.root.CreateFrame(scene.root.SceneFrame());
  pair.SetPosition(nullptr, 300, 0, 0);
  pair.AddVisual(scene.root.CreateBox(4, 4, 4));
  pair.AddVisual(scene.root.CreateBox(1, 1, 1));
  KeptScene kept;
  kept.refresh(scene.root);
  ASSERT_EQ(kept.boxes().size(), 5u);
  pair.SetPosition(nullptr, 6.5f, 0, 0);
  kept.refresh(scene.root);
  EXPECT_TRUE(kept.boxes()[3].lit);
  EXPECT_FALSE(kept.boxes()[4].lit);
  const Draw* wide = drawOf(kept, 3);
  ASSERT_NE(wide, nullptr);
  EXPECT_TRUE(wide->lit) << "the draws follow the box that came into reach";
}

TEST(KeptSceneLighting, TheLampMovedOntoABoxLightsItAndTheLightIsWhereTheLampNowIs) {
  LampScene scene;
  KeptScene kept;
  kept.refresh(scene.root);
  scene.lamp.SetPosition(nullptr, 100, 0, 2);
  EXPECT_TRUE(kept.refresh(scene.root).all);
  EXPECT_TRUE(kept.boxes()[0].lit);
  const std::vector<SceneLight> lights = kept.lights();
  ASSERT_EQ(lights.size(), 1u);
  expectNear(lights[0].position, {100, 0, 2});
  expectNear(lights[0].color, {1, 0, 0});
  EXPECT_EQ(lights[0].range, 5.0f);
}

// The general lighting worked out by hand: the ambient 0.45 plus 0.55 times the face
// normal's share along the direction toward the sun, (0.25, 1, -0.5), over a face turned
// straight up's: up 1, toward -z 0.725, toward +x 0.5875, faces turned away 0.45.
TEST(KeptSceneColors, AFaceTurnedByAMoveShowsTheLightOfItsNewDirection) {
  scene::Root root;
  scene::Frame& frame = root.CreateFrame(root.SceneFrame());
  scene::Mesh& box = root.CreateBox(1, 1, 1);
  box.GetFace(3).SetColorRGB(0, 1, 0);  // +x
  frame.AddVisual(box);
  KeptScene kept;
  kept.refresh(root);
  expectNear(kept.litColors()[0][3], {0, 0.5875f, 0});
  expectNear(kept.litColors()[0][4], {1, 1, 1});
  expectNear(kept.litColors()[0][0], {0.725f, 0.725f, 0.725f});
  // A quarter turn about y takes +x round to -z: toward the camera and the sun.
  frame.AddRotation(scene::Combine::Before, 0, 1, 0, kQuarterTurn);
  kept.refresh(root);
  expectNear(kept.litColors()[0][3], {0, 0.725f, 0});
  expectNear(kept.litColors()[0][4], {1, 1, 1});
  expectNear(kept.litColors()[0][0], {0.45f, 0.45f, 0.45f});  // -z now along -x
  // The program with point lights gets the colours as set and lights them itself.
  expectNear(kept.boxes()[0].faceColors[3], {0, 1, 0});
  expectNear(kept.boxes()[0].faceColors[0], {1, 1, 1});
}

TEST(KeptSceneColors, TheBoxesOwnLitColoursAreTheOnesItsMeshGets) {
  scene::Root root;
  scene::Frame& frame = root.CreateFrame(root.SceneFrame());
  frame.AddRotation(scene::Combine::Before, 0, 0, 1, 0.3f);
  scene::Mesh& box = root.CreateBox(2, 1, 4);
  box.GetFace(2).SetColorRGB(0.2f, 0.4f, 0.6f);
  frame.AddVisual(box);
  KeptScene kept;
  kept.refresh(root);
  const FaceColors fromMesh = litFaceColors(box, kept.boxes()[0].worldFromBox);
  for (std::size_t f = 0; f < fromMesh.size(); ++f) {
    EXPECT_EQ(kept.litColors()[0][f], fromMesh[f]) << "face " << f;
  }
}

// Three frames with a box each, made in order, so the boxes are 0, 1 and 2.
struct ThreeBoxes {
  scene::Root root;
  scene::Frame& a = root.CreateFrame(root.SceneFrame());
  scene::Frame& b = root.CreateFrame(root.SceneFrame());
  scene::Frame& c = root.CreateFrame(root.SceneFrame());
  scene::Mesh& box = root.CreateBox(1, 1, 1);
  ThreeBoxes() {
    for (scene::Frame* f : {&a, &b, &c}) {
      f->AddVisual(box);
    }
  }
};

struct ReloadCase {
  const char* name;
  std::function<void(ThreeBoxes&)> change;
  BoxReload reload;
};
void PrintTo(const ReloadCase& row, std::ostream* out) { *out << row.name; }

class KeptSceneReload : public ::testing::TestWithParam<ReloadCase> {};

const ReloadCase kReloadCases[] = {
    {"NothingChanged", [](ThreeBoxes&) {}, {false, 0, 0}},
    {"OneFrameMoved", [](ThreeBoxes& s) { s.b.SetPosition(nullptr, 1, 2, 3); }, {false, 1, 1}},
    {"TheFirstAndTheLastTurned",
     [](ThreeBoxes& s) {
       s.c.AddRotation(scene::Combine::Before, 1, 0, 0, 0.5f);
       s.a.AddRotation(scene::Combine::Before, 0, 1, 0, 0.5f);
     },
     {false, 0, 3}},
    {"TheSceneFrameAboveThemMoved",
     [](ThreeBoxes& s) { s.root.SceneFrame().SetPosition(nullptr, 0, 0, 0); },
     {false, 0, 3}},
    {"AFaceRecoloured", [](ThreeBoxes& s) { s.box.GetFace(1).SetColorRGB(1, 0, 0); }, {true, 0, 3}},
    {"ABoxAdded", [](ThreeBoxes& s) { s.root.CreateFrame(s.a).AddVisual(s.box); }, {true, 0, 4}},
};

TEST_P(KeptSceneReload, AChangeAfterTheFirstFrameReloadsTheBoxesItTouchedAndAgreesWithAFreshScene) {
  const ReloadCase& row = GetParam();
  ThreeBoxes scene;
  scene.a.SetPosition(nullptr, -3, 0, 10);
  scene.b.SetPosition(nullptr, 0, 0, 10);
  scene.c.SetPosition(nullptr, 3, 0, 10);
  KeptScene kept;
  const BoxReload first = kept.refresh(scene.root);
  EXPECT_TRUE(first.all);
  EXPECT_EQ(first.count, 3u);

  row.change(scene);
  const BoxReload reload = kept.refresh(scene.root);
  EXPECT_EQ(reload.all, row.reload.all);
  EXPECT_EQ(reload.first, row.reload.first);
  EXPECT_EQ(reload.count, row.reload.count);

  // Kept step by step, the scene is what a renderer that saw it only now would make.
  KeptScene fresh;
  fresh.refresh(scene.root);
  ASSERT_EQ(kept.boxes().size(), fresh.boxes().size());
  for (std::size_t b = 0; b < kept.boxes().size(); ++b) {
    SCOPED_TRACE("box " + std::to_string(b));
    EXPECT_EQ(kept.boxes()[b].worldFromBox, fresh.boxes()[b].worldFromBox);
    EXPECT_EQ(kept.litColors()[b], fresh.litColors()[b]);
    EXPECT_EQ(kept.boxes()[b].faceColors, fresh.boxes()[b].faceColors);
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, KeptSceneReload, ::testing::ValuesIn(kReloadCases),
                         rowName<ReloadCase>);

TEST(KeptSceneLights, MoreLightsThanTheCanvasDrawsAreAnError) {
  scene::Root root;
  scene::Frame& frame = root.CreateFrame(root.SceneFrame());
  for (int i = 0; i < 9; ++i) {
    frame.AddLight(root.CreateLightRGB(scene::LightType::Point, 1, 1, 1));
  }
  KeptScene kept;
  try {
    kept.refresh(root);
    FAIL() << "nine lights were kept";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(),
                 "render: the scene carries more than 8 lights, more than the canvas draws");
  }
}

}  // namespace
}  // namespace canvas
