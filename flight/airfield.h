// SPDX-License-Identifier: MIT
#pragma once
// Places and colours of the airfield that more than one part of the program relies on.

#include "scene/scene.h"

namespace tarvolo {

/// The height at which the aircraft stands on the runway (scene y). The flight model keeps
/// the camera at or above it, and the altitude readout counts from it.
inline constexpr float kGroundLevelY = -59.5f;
/// The runway's centre line (scene x); the marker boxes and the camera's start lie on it.
inline constexpr float kRunwayCentreX = -17.5f;
/// The runway's size: its width along x and its length along z, scene units, centred on
/// x kRunwayCentreX and z 0.
inline constexpr float kRunwayWidth = 5;
inline constexpr float kRunwayLength = 190;
/// The camera's place at start-up, in its own coordinates: on the centre line, on the
/// ground, 15 units past the runway's near end.
inline constexpr scene::Vector3 kCameraStart{kRunwayCentreX, kGroundLevelY, -80};
/// Nothing farther from the camera than this is drawn (scene units).
inline constexpr float kBackClipDistance = 9000;
/// The sky: the colour behind all geometry.
inline constexpr glm::vec3 kSkyColor{0, 1, 1};

}  // namespace tarvolo
