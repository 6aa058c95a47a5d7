// SPDX-License-Identifier: MIT
#pragma once
// The aircraft's attitude as the instruments show it (heading, bank, pitch), and what the
// attitude indicator shows at each point of its face: plain numbers from the camera frame.

#include <glm/mat4x4.hpp>

#include <cstdint>

namespace tarvolo {

/// The camera frame's attitude, degrees.
struct Attitude {
  /// The nose's direction over the ground: 0 along +z (down the runway from the start),
  /// growing to the right (toward +x), 0 to below 360.
  double headingDeg = 0;
  /// Turned about the nose, positive with the right wing down (a bank to the right),
  /// -180 to 180; beyond 90 either way the aircraft flies upside down.
  double bankDeg = 0;
  /// The nose above the horizon, positive nose up, -90 to 90.
  double pitchDeg = 0;
};

/// The attitude of a camera frame whose own x, y and z axes (right, up, forward) are the
/// columns of `sceneFromCamera` (the frame's parentFromLocal under the scene frame). With
/// the nose straight up or down, the heading is the one the aircraft's belly (nose up) or
/// back (nose down) faces.
Attitude attitudeOf(const glm::mat4& sceneFromCamera);

/// The attitude indicator's pitch scale: degrees of pitch from the face's centre to its
/// top or bottom edge.
inline constexpr double kIndicatorPitchRangeDeg = 20;
/// The pitch of the ladder's rungs above and below the horizon, degrees.
inline constexpr double kIndicatorRungDeg = 10;

/// What the indicator shows at a point.
enum class IndicatorShade : std::uint8_t { Sky, Ground, Rung, Aircraft };

/// The attitude indicator's face for one bank and pitch (degrees, as in Attitude). The
/// horizon turns against the bank (a bank to the right lifts its right end) and moves down
/// as the nose goes up, kIndicatorPitchRangeDeg to an edge; rungs mark kIndicatorRungDeg
/// above and below it; the aircraft's symbol (wings and a centre dot) stays fixed.
class IndicatorFace {
 public:
  IndicatorFace(double bankDeg, double pitchDeg);

  /// What the face shows at (x, y): -1 to 1 from the left edge to the right and from the
  /// top edge to the bottom, the centre at (0, 0).
  IndicatorShade shade(double x, double y) const;

 private:
  double cosBank_;
  double sinBank_;
  /// Where the horizon and the rungs lie across the horizon, face units toward the ground.
  double horizon_;
  double rungAbove_;
  double rungBelow_;
};

}  // namespace tarvolo
