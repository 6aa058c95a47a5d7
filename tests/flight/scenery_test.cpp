// SPDX-License-Identifier: MIT
#include "flight/scenery.h"

#include <gtest/gtest.h>

#include <ostream>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tarvolo {

namespace {

// Extents are position ± size / 2 of single-precision values near 60 and below 2525,
// formed in double: the error is that of -59.95 or -59.975 in single, under 2e-6.
constexpr double kTolerance = 1e-5;

// The grid sizes are literals of the test. The helpers below index stripeFrames[column][row] with
// them, so they must not exceed the dimensions of that array.
constexpr std::size_t kColumns = 5;
constexpr std::size_t kRows = 20;
constexpr std::size_t kMarkers = 11;
// 5 * 20 = 100 stripes, which is also how many dispatch calls a complete build makes.
constexpr std::size_t kStripes = kColumns * kRows;

// The stripe columns' x, as the single-precision accumulator gives them.
const float kStripeX[kColumns] = {
    static_cast<float>(-19.200000762939453), static_cast<float>(-18.400001525878906),
    static_cast<float>(-17.60000228881836), static_cast<float>(-16.800003051757812),
    static_cast<float>(-16.000003814697266)};

// Centre of a stripe row along z: row 0 lies at -92.5 and row 19 at 97.5. Each result is a
// multiple of 0.5 and thus exact in single precision, which lets the grid test compare without a
// tolerance.
double stripeZ(std::size_t row) { return -92.5 + 10.0 * static_cast<double>(row); }

// A box given by its bounds on each axis, From below To. Size and centre follow from them: the
// block's x from 10 to 20 means width 10 and centre 15.
struct Extent {
  double xFrom, xTo, yFrom, yTo, zFrom, zTo;
};

// Where the boxes lie, scene coordinates (the sight cube's in the camera's): the airfield
// as it is meant to be seen, from which the sizes and places follow.
constexpr Extent kGroundExtent{-2500, 2500, -61.005, -60.995, -2475, 2525};
// The tops climb in steps: ground -60.995, base -59.9875, paved strips and slab -59.975, runway
// -59.95, stripes -59.925. Boxes that overlap in plan must keep different tops, or their faces
// would compete for the same depth.
constexpr Extent kBaseExtent{-25, 25, -60.0125, -59.9875, -100, 100};
constexpr Extent kRunwayExtent{-20, -15, -60, -59.95, -95, 95};
// Strip A meets the runway's edge at x = -15 and strip B at x = 15. A shared edge is harmless for
// boxes with equal tops, since they do not overlap.
constexpr Extent kPavedStripAExtent{-15, 15, -60.025, -59.975, -45, -40};
constexpr Extent kPavedStripBExtent{15, 20, -60.025, -59.975, -45, -25};
// Begins at z = -25, where strip B ends, and holds the whole footprint of the block.
constexpr Extent kSlabExtent{-10, 25, -60.025, -59.975, -25, 10};
constexpr Extent kBlockExtent{10, 20, -60, -55, -20, -5};
// A cube of side 0.1 centred at (0, 0, 0.25) from the camera.
constexpr Extent kSightExtent{-0.05, 0.05, -0.05, 0.05, 0.2, 0.3};
/// A stripe: its column's x ± 0.2, its row's z ± 2.5.
Extent stripeExtent(std::size_t column, std::size_t row) {
  // Takes the stored single-precision x, not an ideal -19.2 + 0.8 * column, so the expected bounds
  // carry the same accumulated error as the placed stripes.
  const double x = kStripeX[column];
  return {x - 0.2, x + 0.2, -59.975, -59.925, stripeZ(row) - 2.5, stripeZ(row) + 2.5};
}
/// Marker box i: 179.5 + 40 i to 180.5 + 40 i along z.
Extent markerExtent(std::size_t i) {
  // Marker 0 is centred at z = 180 and marker 10 at 580. The x centre, -17.5, is also the middle
  // of the runway.
  const double z = 180.0 + 40.0 * static_cast<double>(i);
  return {-18.5, -16.5, -58.25, -57.75, z - 0.5, z + 0.5};
}

// Takes a stripe as placed once its frame carries a mesh. A frame pointer that is still null
// counts as not placed.
std::size_t stripesWithVisual(const Scenery& scenery) {
  std::size_t count = 0;
  for (const auto& column : scenery.stripeFrames) {
    for (const scene::Frame* frame : column) {
      if (frame != nullptr && !frame->visuals().empty()) {
        ++count;
      }
    }
  }
  return count;
}

/// True when exactly the first `count` stripes, row by row and column by column within a
/// row, carry their mesh.
bool placedStripesArePrefix(const Scenery& scenery, std::size_t count) {
  // Rows are the outer loop although the array is indexed by column first, because the meshes are
  // placed row by row.
  for (std::size_t row = 0; row < kRows; ++row) {
    for (std::size_t column = 0; column < kColumns; ++column) {
      // No null check: the stripe frames must all exist, which holds from the first dispatch on.
      const bool placed = !scenery.stripeFrames[column][row]->visuals().empty();
      // row * kColumns + column is the stripe's place in the order: row 7, column 2 is number 37,
      // so it must be bare when count is 37 and placed when count is 38. Comparing for equality
      // catches both a gap before count and a stripe placed too early.
      if (placed != (row * kColumns + column < count)) {
        return false;
      }
    }
  }
  return true;
}

// Holds a scene with a camera, an empty Scenery record and a dispatch that logs what it sees. A
// test sets onDispatch or stopAtCall first, then calls build() and inspects root and scenery.
// GoogleTest constructs the fixture anew for each test, so the logs start empty.
class SceneryTest : public ::testing::Test {
 protected:
  /// BuildScenery's result; the dispatch says "stop" at call `stopAtCall` (1-based; 0 never).
  bool build() {
    // The result is true when the build ran to its end and false when the dispatch stopped it.
    return BuildScenery(scenery, root, camera, [this] {
      // Logged before onDispatch runs, because the hook may throw: the interrupted call must still
      // count in dispatchCalls.size().
      dispatchCalls.push_back(stripesWithVisual(scenery));
      dispatchSawPrefix.push_back(placedStripesArePrefix(scenery, dispatchCalls.back()));
      onDispatch();
      // The current call is already in the list, so its size is the 1-based call number. It is at
      // least 1 here, which is why a stopAtCall of 0 matches no call.
      return dispatchCalls.size() != stopAtCall;
    });
  }

  /// What a build interrupted at the dispatch call `call` (1-based) leaves: every frame,
  /// mesh and the light made, the stripes before that call placed, nothing after them.
  void expectBuiltUpToDispatch(std::size_t call) {
    EXPECT_EQ(dispatchCalls.size(), call);
    // Each dispatch comes before its stripe, so call 38 leaves 37 stripes: seven full rows and two
    // stripes of the eighth.
    EXPECT_EQ(stripesWithVisual(scenery), call - 1);
    EXPECT_TRUE(placedStripesArePrefix(scenery, call - 1));
    // The scene's own frame and the camera, 100 stripes, nine single frames and eleven markers:
    // 122. The full number is there even after an early stop, since frames are made before the
    // first dispatch.
    EXPECT_EQ(root.frames().size(), 2 + kStripes + 9 + kMarkers);
    for (scene::Mesh* mesh : meshesInOrder()) {
      EXPECT_NE(mesh, nullptr);
    }
    for (scene::Frame* frame : singleFrames()) {
      EXPECT_NE(frame, nullptr);
    }
    EXPECT_NE(scenery.sceneLight, nullptr);
    // Markers, ground and light get their contents after the last stripe, so an interrupted build
    // must leave these frames bare.
    for (const scene::Frame* frame : scenery.markerFrames) {
      EXPECT_TRUE(frame->visuals().empty());
    }
    EXPECT_TRUE(scenery.groundFrame->visuals().empty());
    EXPECT_TRUE(scenery.lightFrame->lights().empty());
  }

  // The order is the order of creation, which FramesAreMadeInBuildOrderAndNoneIsTurned compares
  // one by one. The sight frame is included although it hangs from the camera and not from the
  // scene frame.
  std::vector<scene::Frame*> singleFrames() const {
    return {scenery.baseFrame,        scenery.slabFrame,   scenery.pavedStripAFrame,
            scenery.pavedStripBFrame, scenery.runwayFrame, scenery.sightFrame,
            scenery.blockFrame,       scenery.groundFrame, scenery.lightFrame};
  }

  // The size test pairs this list with its table by index, so a change of order here needs the
  // same change there.
  std::vector<scene::Mesh*> meshesInOrder() const {
    return {scenery.groundMesh, scenery.blockMesh,       scenery.runwayMesh,
            scenery.stripeMesh, scenery.pavedStripAMesh, scenery.pavedStripBMesh,
            scenery.slabMesh,   scenery.baseMesh,        scenery.sightMesh,
            scenery.markerMesh};
  }

  /// Every mesh that some frame of the scene carries.
  std::set<const scene::Mesh*> carriedMeshes() const {
    // A set, so the mesh shared by 100 stripes counts once and the one shared by the markers once.
    std::set<const scene::Mesh*> meshes;
    for (const auto& frame : root.frames()) {
      meshes.insert(frame->visuals().begin(), frame->visuals().end());
    }
    return meshes;
  }

  /// Every light that some frame of the scene carries.
  std::vector<const scene::Light*> carriedLights() const {
    // A vector, unlike the set of meshes: a light attached to two frames would appear twice and
    // fail the comparison with a single entry.
    std::vector<const scene::Light*> lights;
    for (const auto& frame : root.frames()) {
      lights.insert(lights.end(), frame->lights().begin(), frame->lights().end());
    }
    return lights;
  }

  scene::Root root;
  // Initialised from root, so root must be declared before it. Being made ahead of the build, it
  // is the first child of the scene frame.
  scene::Frame& camera = root.CreateFrame(root.SceneFrame());
  Scenery scenery;
  // One entry for each dispatch call: how many stripes were placed at that moment.
  std::vector<std::size_t> dispatchCalls;
  std::vector<bool> dispatchSawPrefix;
  // A callable that does nothing, because build() invokes the hook without testing it and an empty
  // std::function would throw.
  std::function<void()> onDispatch = [] {};
  std::size_t stopAtCall = 0;
};

TEST_F(SceneryTest, SceneFrameHasTheCameraAnd119FramesAndTheCameraHasTheSight) {
  build();
  const auto& sceneChildren = root.SceneFrame().children();
  // ASSERT, since front() and begin() + 1 below need a list that is not empty. 120 is the camera,
  // 100 stripes, eleven markers and eight of the nine single frames.
  ASSERT_EQ(sceneChildren.size(), 120u);
  EXPECT_EQ(sceneChildren.front(), &camera);

  std::set<const scene::Frame*> expected;
  for (const auto& column : scenery.stripeFrames) {
    expected.insert(column.begin(), column.end());
  }
  expected.insert(scenery.markerFrames.begin(), scenery.markerFrames.end());
  for (scene::Frame* frame : singleFrames()) {
    // The sight frame is a child of the camera and is checked there.
    if (frame != scenery.sightFrame) {
      expected.insert(frame);
    }
  }
  // Reaching 119 in a set also proves that no two fields of the record point to the same frame.
  ASSERT_EQ(expected.size(), 119u);
  EXPECT_FALSE(expected.contains(nullptr));
  // Compared as sets, so order plays no part here; the next test checks it. The camera, in first
  // place, is skipped.
  EXPECT_EQ(std::set<const scene::Frame*>(sceneChildren.begin() + 1, sceneChildren.end()),
            expected);

  ASSERT_EQ(camera.children().size(), 1u);
  EXPECT_EQ(camera.children().front(), scenery.sightFrame);
}

TEST_F(SceneryTest, FramesAreMadeInBuildOrderAndNoneIsTurned) {
  build();
  std::vector<const scene::Frame*> expected{&root.SceneFrame(), &camera};
  // Columns are the outer loop here: frames are made column by column, whereas the meshes are
  // placed on them row by row.
  for (std::size_t column = 0; column < kColumns; ++column) {
    for (std::size_t row = 0; row < kRows; ++row) {
      expected.push_back(scenery.stripeFrames[column][row]);
    }
  }
  for (scene::Frame* frame : singleFrames()) {
    expected.push_back(frame);
  }
  expected.insert(expected.end(), scenery.markerFrames.begin(), scenery.markerFrames.end());

  std::vector<const scene::Frame*> actual;
  for (const auto& frame : root.frames()) {
    actual.push_back(frame.get());
    // The upper 3x3 part holds rotation and scale without the translation, so it must be the exact
    // identity even for frames that have been moved.
    EXPECT_EQ(glm::mat3(frame->parentFromLocal()), glm::mat3(1.0f));
  }
  EXPECT_EQ(actual, expected);
}

// Each box is as large as its extents: width, height and depth are their spans.
TEST_F(SceneryTest, TenMeshesWithTheSizesOfTheirExtents) {
  build();
  struct Row {
    const char* name;
    Extent extent;
  };
  // Same order as meshesInOrder(), as the loop below joins the two by index. One stripe and one
  // marker are enough, because each kind shares a single mesh.
  const Row rows[] = {{"ground", kGroundExtent},
                      {"block", kBlockExtent},
                      {"runway", kRunwayExtent},
                      {"stripe", stripeExtent(0, 0)},
                      {"paved strip A", kPavedStripAExtent},
                      {"paved strip B", kPavedStripBExtent},
                      {"slab", kSlabExtent},
                      {"base", kBaseExtent},
                      {"sight", kSightExtent},
                      {"marker", markerExtent(0)}};
  const std::vector<scene::Mesh*> meshes = meshesInOrder();
  // Ten meshes, each carried by some frame, and no other.
  EXPECT_EQ(carriedMeshes(), (std::set<const scene::Mesh*>(meshes.begin(), meshes.end())));
  ASSERT_EQ(carriedMeshes().size(), 10u);
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    const Extent& e = rows[i].extent;
    // The span gives the size whatever the position: for the stripe (x + 0.2) - (x - 0.2) is 0.4,
    // so the accumulated error in x cancels out.
    EXPECT_NEAR(meshes[i]->size().x, e.xTo - e.xFrom, kTolerance);
    EXPECT_NEAR(meshes[i]->size().y, e.yTo - e.yFrom, kTolerance);
    EXPECT_NEAR(meshes[i]->size().z, e.zTo - e.zFrom, kTolerance);
  }
}

TEST_F(SceneryTest, EachFrameCarriesItsMeshAndStripesAndMarkersShareOne) {
  build();
  // Comparing with a whole one-element list demands exactly one mesh and that very pointer, so a
  // mesh added twice would fail.
  const std::vector<scene::Mesh*> one{scenery.stripeMesh};
  for (const auto& column : scenery.stripeFrames) {
    for (const scene::Frame* frame : column) {
      EXPECT_EQ(frame->visuals(), one);
      EXPECT_TRUE(frame->lights().empty());
    }
  }
  const std::vector<scene::Mesh*> marker{scenery.markerMesh};
  for (const scene::Frame* frame : scenery.markerFrames) {
    EXPECT_EQ(frame->visuals(), marker);
  }
  const std::pair<scene::Frame*, scene::Mesh*> pairs[] = {
      {scenery.groundFrame, scenery.groundMesh},
      {scenery.baseFrame, scenery.baseMesh},
      {scenery.runwayFrame, scenery.runwayMesh},
      {scenery.pavedStripAFrame, scenery.pavedStripAMesh},
      {scenery.pavedStripBFrame, scenery.pavedStripBMesh},
      {scenery.slabFrame, scenery.slabMesh},
      {scenery.blockFrame, scenery.blockMesh},
      {scenery.sightFrame, scenery.sightMesh}};
  for (const auto& [frame, mesh] : pairs) {
    EXPECT_EQ(frame->visuals(), std::vector<scene::Mesh*>{mesh});
    EXPECT_TRUE(frame->lights().empty());
  }
  EXPECT_TRUE(scenery.lightFrame->visuals().empty());
}

TEST_F(SceneryTest, StripeGridFromTheSinglePrecisionAccumulator) {
  build();
  for (std::size_t column = 0; column < kColumns; ++column) {
    for (std::size_t row = 0; row < kRows; ++row) {
      SCOPED_TRACE("column " + std::to_string(column) + " row " + std::to_string(row));
      const scene::Vector3 p = scenery.stripeFrames[column][row]->GetPosition(nullptr);
      // Exact comparison on purpose: the columns come from adding 0.8 again and again in single
      // precision, and a direct start + 0.8 * column would round differently.
      EXPECT_EQ(p.x, kStripeX[column]);
      EXPECT_EQ(p.y, -59.95f);
      EXPECT_EQ(p.z, static_cast<float>(stripeZ(row)));
    }
  }
  // The accumulated error: column 4 is not at -16.
  EXPECT_NE(scenery.stripeFrames[4][0]->GetPosition(nullptr).x, -16.0f);
}

TEST_F(SceneryTest, MarkerRowAt180To580) {
  build();
  for (std::size_t i = 0; i < kMarkers; ++i) {
    SCOPED_TRACE("marker " + std::to_string(i));
    // The coordinates are small whole numbers and halves, exact in single precision, so the
    // vectors can be compared without a tolerance.
    EXPECT_EQ(scenery.markerFrames[i]->GetPosition(nullptr),
              (scene::Vector3{-17.5f, -58.0f, static_cast<float>(180 + 40 * static_cast<int>(i))}));
  }
}

// Checks place and size together, since each bound is the centre plus or minus half the size: for
// the block along x, 15 - 5 = 10 and 15 + 5 = 20.
void expectExtent(const scene::Frame& frame, const scene::Mesh& mesh, const Extent& e) {
  const scene::Vector3 p = frame.GetPosition(nullptr);
  const glm::vec3 half = mesh.size() * 0.5f;
  // Both terms are widened before the subtraction, so the sum adds no single-precision rounding of
  // its own and kTolerance has to cover only the error of the stored values.
  EXPECT_NEAR(double{p.x} - double{half.x}, e.xFrom, kTolerance);
  EXPECT_NEAR(double{p.x} + double{half.x}, e.xTo, kTolerance);
  EXPECT_NEAR(double{p.y} - double{half.y}, e.yFrom, kTolerance);
  EXPECT_NEAR(double{p.y} + double{half.y}, e.yTo, kTolerance);
  EXPECT_NEAR(double{p.z} - double{half.z}, e.zFrom, kTolerance);
  EXPECT_NEAR(double{p.z} + double{half.z}, e.zTo, kTolerance);
}

TEST_F(SceneryTest, ResultingExtents) {
  build();
  struct Row {
    const char* name;
    scene::Frame* frame;
    scene::Mesh* mesh;
    Extent extent;
  };
  const Row rows[] = {
      {"ground", scenery.groundFrame, scenery.groundMesh, kGroundExtent},
      {"base", scenery.baseFrame, scenery.baseMesh, kBaseExtent},
      {"runway", scenery.runwayFrame, scenery.runwayMesh, kRunwayExtent},
      {"paved strip A", scenery.pavedStripAFrame, scenery.pavedStripAMesh, kPavedStripAExtent},
      {"paved strip B", scenery.pavedStripBFrame, scenery.pavedStripBMesh, kPavedStripBExtent},
      {"slab", scenery.slabFrame, scenery.slabMesh, kSlabExtent},
      {"block", scenery.blockFrame, scenery.blockMesh, kBlockExtent},
      {"sight cube (camera coordinates)", scenery.sightFrame, scenery.sightMesh, kSightExtent},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The mesh knows only its size and the frame only its place, so a row needs both to give
    // bounds.
    expectExtent(*row.frame, *row.mesh, row.extent);
  }
  for (std::size_t column = 0; column < kColumns; ++column) {
    for (std::size_t r = 0; r < kRows; ++r) {
      SCOPED_TRACE("stripe column " + std::to_string(column) + " row " + std::to_string(r));
      // Each stripe is checked with its own frame but the one shared mesh.
      expectExtent(*scenery.stripeFrames[column][r], *scenery.stripeMesh, stripeExtent(column, r));
    }
  }
  for (std::size_t i = 0; i < kMarkers; ++i) {
    SCOPED_TRACE("marker " + std::to_string(i));
    expectExtent(*scenery.markerFrames[i], *scenery.markerMesh, markerExtent(i));
  }
}

TEST_F(SceneryTest, BlockStandsExactlyOnTheAirfieldLevel) {
  build();
  // -57.5 - 5 / 2 is -60 with every step exact in single precision, hence EXPECT_EQ where the
  // other bounds need a tolerance.
  const float bottom = scenery.blockFrame->GetPosition(nullptr).y - scenery.blockMesh->size().y / 2;
  EXPECT_EQ(bottom, -60.0f);
  EXPECT_EQ(scenery.runwayFrame->GetPosition(nullptr).y, -59.975f);
}

TEST_F(SceneryTest, FaceColorsAndOtherFacesStayWhite) {
  build();
  const glm::vec3 white{1, 1, 1};
  const glm::vec3 green{0.5f, 0.9f, 0.5f};
  const glm::vec3 grey{0.5f, 0.5f, 0.5f};
  const glm::vec3 darkGrey{0.25f, 0.25f, 0.25f};
  const glm::vec3 yellow{1, 1, 0};
  struct Row {
    const char* name;
    scene::Mesh* mesh;
    std::set<int> faces;
    glm::vec3 color;
  };
  // Lists the coloured faces by index. For a row with an empty set the last column is not used,
  // because each of its faces is compared with white.
  const Row rows[] = {
      {"ground", scenery.groundMesh, {4, 5}, green},
      {"block", scenery.blockMesh, {}, white},
      {"runway", scenery.runwayMesh, {4, 5}, grey},
      {"stripe", scenery.stripeMesh, {}, white},
      {"paved strip A", scenery.pavedStripAMesh, {4, 5}, grey},
      {"paved strip B", scenery.pavedStripBMesh, {4, 5}, grey},
      {"slab", scenery.slabMesh, {}, white},
      {"base", scenery.baseMesh, {4, 5}, darkGrey},
      {"sight", scenery.sightMesh, {}, white},
      {"marker", scenery.markerMesh, {0, 1}, yellow},
  };
  for (const Row& row : rows) {
    // Runs over all faces, so colour on a face that is not listed fails as surely as a missing
    // one.
    for (int face = 0; face < scene::Mesh::kFaceCount; ++face) {
      SCOPED_TRACE(std::string(row.name) + " face " + std::to_string(face));
      EXPECT_EQ(row.mesh->GetFace(face).color(), row.faces.contains(face) ? row.color : white);
    }
  }
}

TEST_F(SceneryTest, OneWhitePointLightWithRange900FarAboveTheField) {
  build();
  // ASSERT stops the test unless the scene carries exactly the recorded light, so the lines below
  // can use the pointer.
  ASSERT_EQ(carriedLights(), std::vector<const scene::Light*>{scenery.sceneLight});
  EXPECT_EQ(scenery.sceneLight->color(), (glm::vec3{1, 1, 1}));
  EXPECT_EQ(scenery.sceneLight->range(), 900.0f);
  EXPECT_EQ(scenery.lightFrame->lights(), std::vector<scene::Light*>{scenery.sceneLight});
  EXPECT_EQ(scenery.lightFrame->GetPosition(nullptr), (scene::Vector3{1000, 1000, 1000}));
}

// The one point light, at (1000, 1000, 1000) with range 900, reaches no box of the
// airfield: that is the design's (the faces show the canvas's general lighting alone), not
// a fault to mend. The nearest box is the ground, whose top lies 1060.995 below the light.
TEST_F(SceneryTest, ThePointLightReachesNoBoxOfTheAirfield) {
  build();
  const scene::Vector3 light = scenery.lightFrame->GetPosition(nullptr);
  // The range is optional and must be known to be set before it is dereferenced.
  ASSERT_TRUE(scenery.sceneLight->range().has_value());
  const double range = *scenery.sceneLight->range();
  // Starts at infinity so that the first box replaces it. If no box were visited it would stay
  // there, and the check against 1060.995 would fail.
  double nearest = std::numeric_limits<double>::infinity();
  // Only direct children of the scene frame: the sight cube hangs from the camera and is left out.
  for (const scene::Frame* frame : root.SceneFrame().children()) {
    for (const scene::Mesh* mesh : frame->visuals()) {
      // No frame of the airfield is turned: each box is the axis-aligned one about its place.
      const scene::Vector3 p = frame->GetPosition(nullptr);
      const glm::dvec3 centre{p.x, p.y, p.z};
      const glm::dvec3 half = glm::dvec3(mesh->size()) / 2.0;
      // Clamping the light's position to the box gives the box's nearest point. For the ground, x
      // = 1000 and z = 1000 already lie inside its bounds and only y is pulled down to -60.995, so
      // the distance is 1000 + 60.995 = 1060.995.
      const glm::dvec3 closest =
          glm::clamp(glm::dvec3{light.x, light.y, light.z}, centre - half, centre + half);
      nearest = std::min(nearest, glm::distance(closest, glm::dvec3{light.x, light.y, light.z}));
    }
  }
  EXPECT_NEAR(nearest, 1060.995, kTolerance);
  EXPECT_GT(nearest, range);
}

TEST_F(SceneryTest, EventsAreDispatchedOnceBeforeEachStripe) {
  EXPECT_TRUE(build()) << "a build that was never told to stop reports that it stopped";
  std::vector<std::size_t> expected(kStripes);
  for (std::size_t i = 0; i < kStripes; ++i) {
    expected[i] = i;
  }
  // Entry i must be i: the first call sees no stripe and the last sees 99. A further call after
  // the last stripe would add an entry of 100 and fail.
  EXPECT_EQ(dispatchCalls, expected);
  EXPECT_EQ(dispatchSawPrefix, std::vector<bool>(kStripes, true));
}

// At the first dispatch, everything before the stripes is done and nothing after them.
TEST_F(SceneryTest, FirstDispatchSeesTheBuildUpToTheStripes) {
  // The hook runs before each of the 100 stripes, but what it checks is the state at the first
  // call, so later calls return at once.
  bool checked = false;
  onDispatch = [&] {
    if (checked) {
      return;
    }
    checked = true;
    EXPECT_EQ(root.frames().size(), 2 + kStripes + 9 + kMarkers);
    for (const scene::Mesh* mesh : meshesInOrder()) {
      EXPECT_NE(mesh, nullptr);
    }
    EXPECT_EQ(scenery.sceneLight->range(), 900.0f);
    EXPECT_EQ(scenery.pavedStripBMesh->GetFace(5).color(), (glm::vec3{0.5f, 0.5f, 0.5f}));
    // The block already has its mesh and place at this point, whereas ground, markers and light
    // are still bare.
    EXPECT_EQ(scenery.blockFrame->visuals().size(), 1u);
    EXPECT_EQ(scenery.blockFrame->GetPosition(nullptr), (scene::Vector3{15, -57.5f, -12.5f}));
    for (const scene::Frame* frame : scenery.markerFrames) {
      EXPECT_TRUE(frame->visuals().empty());
    }
    EXPECT_TRUE(scenery.groundFrame->visuals().empty());
    EXPECT_TRUE(scenery.lightFrame->lights().empty());
  };
  build();
  // Without this, a build that made no dispatch call would pass with none of the checks above
  // having run.
  EXPECT_TRUE(checked);
}

// One point at which to break off the build: the first stripe, one inside a row, and the last.
struct Interruption {
  const char* name;
  std::size_t throwingCall;  // 1-based
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const Interruption& row, std::ostream* out) { *out << row.name; }

// Joins the scenery fixture to the parameter, so that the exception test and the stop test run
// over the same points and can demand the same end state.
class SceneryInterruptedTest : public SceneryTest,
                               public ::testing::WithParamInterface<Interruption> {};

// An exception from the dispatch (the program ending during the build) passes through and
// leaves a record that matches the scene: everything made so far, nothing more.
TEST_P(SceneryInterruptedTest, LeavesAConsistentHalfBuiltScenery) {
  const std::size_t throwingCall = GetParam().throwingCall;
  // build() logs a call before it runs this hook, so the size equals the number of the call in
  // progress and the exception leaves in exactly that call.
  onDispatch = [&] {
    if (dispatchCalls.size() == throwingCall) {
      throw std::runtime_error("closed");
    }
  };
  EXPECT_THROW(build(), std::runtime_error);
  expectBuiltUpToDispatch(throwingCall);
}

// A dispatch that says "stop" (the window was closed) ends the build there: nothing more is
// made or placed, and the record matches the scene as after an exception.
TEST_P(SceneryInterruptedTest, StoppedByTheDispatchLeavesTheSameHalfBuiltScenery) {
  stopAtCall = GetParam().throwingCall;
  // Stopping shows in the return value and not as an exception; the scene left behind must match
  // that of the throwing test.
  EXPECT_FALSE(build());
  expectBuiltUpToDispatch(stopAtCall);
}

// The rows expect 0, 37 and 99 stripes in place. Even at the last stripe the build has work left,
// since markers, ground and light follow.
INSTANTIATE_TEST_SUITE_P(, SceneryInterruptedTest,
                         ::testing::Values(Interruption{"AtTheFirstStripe", 1},
                                           Interruption{"MidRow", 38},
                                           Interruption{"AtTheLastStripe", 100}),
                         [](const ::testing::TestParamInfo<Interruption>& row) {
                           // GoogleTest builds the test names from this text, so the names must be
                           // unique and made of letters, digits and underscores.
                           return std::string(row.param.name);
                         });

TEST(BuildSceneryTest, WithoutAnEventDispatchBuildsNothing) {
  scene::Root root;
  scene::Frame& camera = root.CreateFrame(root.SceneFrame());
  Scenery scenery;
  // The empty braces pass a dispatch with no target; the build must refuse it before it touches
  // the scene.
  EXPECT_THROW(BuildScenery(scenery, root, camera, {}), Error);
  // The scene's own frame and the camera made above: the exception came before a single frame was
  // added.
  EXPECT_EQ(root.frames().size(), 2u);
  EXPECT_EQ(scenery.baseFrame, nullptr);
}

}  // namespace

}  // namespace tarvolo
