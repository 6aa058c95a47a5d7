// SPDX-License-Identifier: MIT
#pragma once
// The radar drawing: what the radar `picPos` shows of one tick.

#include "scene/scene.h"
#include "ui/picture_box.h"

namespace tarvolo {

/// The radar's coordinate space: radar X 0 to 100 left to right, radar Y 0 to 100 bottom
/// to top, so the whole ground fits and flying along +z moves the point up.
inline constexpr PictureScale kRadarScale{0, 100, 100, -100};

/// The radar drawing of one tick: clears `picPos`, draws the airport mark as a grey filled
/// box and the aircraft's mark, a black triangle around its point that points along
/// `headingDeg`, for `position` (scene coordinates). `picPos` is expected to use
/// kRadarScale.
void drawRadar(PictureBox& picPos, const scene::Vector3& position, double headingDeg);

}  // namespace tarvolo
