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
  scene::Mesh* groundMesh = nullptr;
  scene::Frame* groundFrame = nullptr;
  scene::Mesh* baseMesh = nullptr;
  scene::Frame* baseFrame = nullptr;
  scene::Mesh* runwayMesh = nullptr;
  scene::Frame* runwayFrame = nullptr;
  scene::Mesh* stripeMesh = nullptr;
  /// Indexed [column 0..4][row 0..19].
  std::array<std::array<scene::Frame*, 20>, 5> stripeFrames{};
  scene::Mesh* pavedStripAMesh = nullptr;
  scene::Frame* pavedStripAFrame = nullptr;
  scene::Mesh* pavedStripBMesh = nullptr;
  scene::Frame* pavedStripBFrame = nullptr;
  scene::Mesh* slabMesh = nullptr;
  scene::Frame* slabFrame = nullptr;
  scene::Mesh* blockMesh = nullptr;
  scene::Frame* blockFrame = nullptr;
  scene::Mesh* markerMesh = nullptr;
  std::array<scene::Frame*, 11> markerFrames{};
  scene::Mesh* sightMesh = nullptr;
  scene::Frame* sightFrame = nullptr;
  scene::Light* sceneLight = nullptr;
  scene::Frame* lightFrame = nullptr;
};

/// Builds the airfield into `root`'s scene frame and `cameraFrame` (a frame of `root`),
/// filling `scenery` as it goes. `dispatchEvents` runs before each of the 100 stripes is
/// placed, and nowhere else; it returns false when the build is to stop (the window was
/// closed). True when the airfield was built whole; false when the dispatch stopped it, and
/// an exception from the dispatch passes through; either way `scenery` holds everything
/// made so far (all owned by `root`).
bool BuildScenery(Scenery& scenery, scene::Root& root, scene::Frame& cameraFrame,
                  const std::function<bool()>& dispatchEvents);

}  // namespace tarvolo
