// SPDX-License-Identifier: MIT
#pragma once
// The airfield: ground, base, runway with its stripes, paved strips, slab, block, marker
// boxes, the sight cube on the camera and the light.

#include "scene/scene.h"

#include <array>
#include <functional>

namespace tarvolo {

/// Every object BuildScenery makes; the main window holds them for the whole run.
/// Pointers stay null until the build reaches them.
struct Scenery {
  canvas::Mesh* groundMesh = nullptr;
  canvas::Frame* groundFrame = nullptr;
  canvas::Mesh* baseMesh = nullptr;
  canvas::Frame* baseFrame = nullptr;
  canvas::Mesh* runwayMesh = nullptr;
  canvas::Frame* runwayFrame = nullptr;
  canvas::Mesh* stripeMesh = nullptr;
  /// Indexed [column 0..4][row 0..19].
  std::array<std::array<canvas::Frame*, 20>, 5> stripeFrames{};
  canvas::Mesh* pavedStripAMesh = nullptr;
  canvas::Frame* pavedStripAFrame = nullptr;
  canvas::Mesh* pavedStripBMesh = nullptr;
  canvas::Frame* pavedStripBFrame = nullptr;
  canvas::Mesh* slabMesh = nullptr;
  canvas::Frame* slabFrame = nullptr;
  canvas::Mesh* blockMesh = nullptr;
  canvas::Frame* blockFrame = nullptr;
  canvas::Mesh* markerMesh = nullptr;
  std::array<canvas::Frame*, 11> markerFrames{};
  canvas::Mesh* sightMesh = nullptr;
  canvas::Frame* sightFrame = nullptr;
  canvas::Light* sceneLight = nullptr;
  canvas::Frame* lightFrame = nullptr;
};

/// Builds the airfield into `root`'s scene frame and `cameraFrame` (a frame of `root`),
/// filling `scenery` as it goes. `dispatchEvents` runs before each of the 100 stripes is
/// placed, and nowhere else; it returns false when the build is to stop (the window was
/// closed). True when the airfield was built whole; false when the dispatch stopped it, and
/// an exception from the dispatch passes through; either way `scenery` holds everything
/// made so far (all owned by `root`).
bool BuildScenery(Scenery& scenery, canvas::Root& root, canvas::Frame& cameraFrame,
                  const std::function<bool()>& dispatchEvents);

}  // namespace tarvolo
