// SPDX-License-Identifier: MIT
#include "flight/scenery.h"

#include "base/error.h"
#include "flight/airfield.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace tarvolo {

namespace {

using MeshField = scene::Mesh* Scenery::*;
using FrameField = scene::Frame* Scenery::*;

/// Which frame a new frame hangs on.
enum class Parent { kScene, kCamera };

/// A frame made by itself (not one of the stripe or marker rows).
struct FrameRow {
  FrameField frame;
  Parent parent;
};

// clang-format off
// In the order made: after the 100 stripe frames, before the 11 marker frames.
constexpr FrameRow kSingleFrames[] = {
    {&Scenery::baseFrame,        Parent::kScene},
    {&Scenery::slabFrame,        Parent::kScene},
    {&Scenery::pavedStripAFrame, Parent::kScene},
    {&Scenery::pavedStripBFrame, Parent::kScene},
    {&Scenery::runwayFrame,      Parent::kScene},
    {&Scenery::sightFrame,       Parent::kCamera},
    {&Scenery::blockFrame,       Parent::kScene},
    {&Scenery::groundFrame,      Parent::kScene},
    {&Scenery::lightFrame,       Parent::kScene},
};
// clang-format on

/// A box mesh: width along x, height along y, depth along z, scene units.
struct BoxRow {
  MeshField mesh;
  float width;
  float height;
  float depth;
};

// clang-format off
// In the order made. The ground comes first, by itself: the light is made and the
// ground's faces coloured before the other boxes.
constexpr BoxRow kGroundBox{&Scenery::groundMesh, 5000, 0.01f, 5000};
constexpr BoxRow kOtherBoxes[] = {
    {&Scenery::blockMesh,       10,   5,      15},
    {&Scenery::runwayMesh,      kRunwayWidth, 0.05f, kRunwayLength},
    {&Scenery::stripeMesh,      0.4f, 0.05f,  5},
    {&Scenery::pavedStripAMesh, 30,   0.05f,  5},
    {&Scenery::pavedStripBMesh, 5,    0.05f,  20},
    {&Scenery::slabMesh,        35,   0.05f,  35},
    {&Scenery::baseMesh,        50,   0.025f, 200},
    {&Scenery::sightMesh,       0.1f, 0.1f,   0.1f},
    {&Scenery::markerMesh,      2,    0.5f,   1},
};
// clang-format on

/// Two faces of a mesh coloured alike (components 0 to 1).
struct FaceColorRow {
  MeshField mesh;
  int firstFace;
  int secondFace;
  float r;
  float g;
  float b;
};

constexpr int kFront = 0;
constexpr int kBack = 1;
constexpr int kTop = 4;
constexpr int kBottom = 5;

// clang-format off
// In the order coloured. The ground's faces are coloured right after the ground is made.
constexpr FaceColorRow kGroundColor{&Scenery::groundMesh, kTop, kBottom, 0.5f, 0.9f, 0.5f};
constexpr FaceColorRow kOtherColors[] = {
    {&Scenery::baseMesh,        kTop,   kBottom, 0.25f, 0.25f, 0.25f},
    {&Scenery::runwayMesh,      kTop,   kBottom, 0.5f,  0.5f,  0.5f},
    {&Scenery::markerMesh,      kFront, kBack,   1,     1,     0},
    {&Scenery::pavedStripAMesh, kTop,   kBottom, 0.5f,  0.5f,  0.5f},
    {&Scenery::pavedStripBMesh, kTop,   kBottom, 0.5f,  0.5f,  0.5f},
};
// clang-format on

/// A frame given its mesh and its place in the parent's coordinates.
struct PlacementRow {
  FrameField frame;
  MeshField mesh;
  float x;
  float y;
  float z;
};

// clang-format off
// In the order placed. The sight frame's place is in the camera's coordinates.
constexpr PlacementRow kPlacements[] = {
    {&Scenery::runwayFrame,      &Scenery::runwayMesh,      kRunwayCentreX, -59.975f, 0},
    {&Scenery::sightFrame,       &Scenery::sightMesh,       0,      0,        0.25f},
    {&Scenery::baseFrame,        &Scenery::baseMesh,        0,      -60,      0},
    {&Scenery::pavedStripAFrame, &Scenery::pavedStripAMesh, 0,      -60,      -42.5f},
    {&Scenery::pavedStripBFrame, &Scenery::pavedStripBMesh, 17.5f,  -60,      -35},
    {&Scenery::slabFrame,        &Scenery::slabMesh,        7.5f,   -60,      -7.5f},
    {&Scenery::blockFrame,       &Scenery::blockMesh,       15,     -57.5f,   -12.5f},
};
// The ground is placed after the stripes and the markers.
constexpr PlacementRow kGroundPlacement{&Scenery::groundFrame, &Scenery::groundMesh, 0, -61, 25};
// clang-format on

constexpr float kLightR = 1;
constexpr float kLightG = 1;
constexpr float kLightB = 1;
constexpr float kLightRange = 900;
constexpr float kLightX = 1000;
constexpr float kLightY = 1000;
constexpr float kLightZ = 1000;

constexpr std::size_t kStripeColumns = std::tuple_size_v<decltype(Scenery::stripeFrames)>;
constexpr std::size_t kStripeRows = std::tuple_size_v<decltype(Scenery::stripeFrames)::value_type>;
constexpr float kStripeFirstX = -19.2f;
// A double: each step is summed in double and stored back in single, so the columns
// carry the accumulator's error (column 4 lies at -16.000003814697266, not -16).
constexpr double kStripeStepX = 0.8;
constexpr float kStripeY = -59.95f;
constexpr float kStripeFirstZ = -92.5f;
constexpr float kStripeStepZ = 10;

constexpr float kMarkerY = -58;
constexpr std::int16_t kMarkerFirstZ = 180;
constexpr std::int16_t kMarkerStepZ = 40;

scene::Frame& parentFrame(Parent parent, scene::Root& root, scene::Frame& cameraFrame) {
  return parent == Parent::kCamera ? cameraFrame : root.SceneFrame();
}

void makeBox(Scenery& scenery, scene::Root& root, const BoxRow& box) {
  scenery.*box.mesh = &root.CreateBox(box.width, box.height, box.depth);
}

void colorFaces(Scenery& scenery, const FaceColorRow& color) {
  scene::Mesh& mesh = *(scenery.*color.mesh);
  for (int index : {color.firstFace, color.secondFace}) {
    mesh.GetFace(index).SetColorRGB(color.r, color.g, color.b);
  }
}

void place(Scenery& scenery, const PlacementRow& placement) {
  scene::Frame& frame = *(scenery.*placement.frame);
  frame.AddVisual(*(scenery.*placement.mesh));
  frame.SetPosition(nullptr, placement.x, placement.y, placement.z);
}

}  // namespace

bool BuildScenery(Scenery& scenery, scene::Root& root, scene::Frame& cameraFrame,
                  const std::function<bool()>& dispatchEvents) {
  if (!dispatchEvents) {
    throw Error("BuildScenery: no event dispatch given");
  }

  for (std::size_t column = 0; column < kStripeColumns; ++column) {
    for (std::size_t row = 0; row < kStripeRows; ++row) {
      scenery.stripeFrames[column][row] = &root.CreateFrame(root.SceneFrame());
    }
  }
  for (const FrameRow& entry : kSingleFrames) {
    scenery.*entry.frame = &root.CreateFrame(parentFrame(entry.parent, root, cameraFrame));
  }
  for (scene::Frame*& frame : scenery.markerFrames) {
    frame = &root.CreateFrame(root.SceneFrame());
  }

  makeBox(scenery, root, kGroundBox);
  scenery.sceneLight = &root.CreateLightRGB(scene::LightType::Point, kLightR, kLightG, kLightB);
  colorFaces(scenery, kGroundColor);
  scenery.sceneLight->SetRange(kLightRange);

  for (const BoxRow& box : kOtherBoxes) {
    makeBox(scenery, root, box);
  }
  for (const FaceColorRow& color : kOtherColors) {
    colorFaces(scenery, color);
  }
  for (const PlacementRow& placement : kPlacements) {
    place(scenery, placement);
  }

  // Row by row, column by column within a row; x restarts at every row.
  float z = kStripeFirstZ;
  for (std::size_t row = 0; row < kStripeRows; ++row) {
    float x = kStripeFirstX;
    for (std::size_t column = 0; column < kStripeColumns; ++column) {
      if (!dispatchEvents()) {
        return false;
      }
      scene::Frame& frame = *scenery.stripeFrames[column][row];
      frame.AddVisual(*scenery.stripeMesh);
      frame.SetPosition(nullptr, x, kStripeY, z);
      x = static_cast<float>(static_cast<double>(x) + kStripeStepX);
    }
    z += kStripeStepZ;
  }

  for (std::int16_t i = 0; i < static_cast<std::int16_t>(scenery.markerFrames.size()); ++i) {
    // A 16-bit integer, converted to single: 180 to 580, all exact.
    const auto z16 = static_cast<std::int16_t>(kMarkerFirstZ + kMarkerStepZ * i);
    scene::Frame& frame = *scenery.markerFrames[static_cast<std::size_t>(i)];
    frame.AddVisual(*scenery.markerMesh);
    frame.SetPosition(nullptr, kRunwayCentreX, kMarkerY, static_cast<float>(z16));
  }

  place(scenery, kGroundPlacement);

  scenery.lightFrame->AddLight(*scenery.sceneLight);
  scenery.lightFrame->SetPosition(nullptr, kLightX, kLightY, kLightZ);
  return true;
}

}  // namespace tarvolo
