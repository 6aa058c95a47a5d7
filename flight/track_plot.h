// SPDX-License-Identifier: MIT
#pragma once
// A picture of a flight's track: seen from above over the airfield, and the height over
// the distance flown, with the touchdowns marked. Plain C++ writing SVG text.

#include "flight/flight_step.h"
#include "scene/scene.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvolo {

/// A place on the track: the position read at the top of a tick, scene coordinates.
struct TrackPoint {
  std::uint64_t tick = 0;
  scene::Vector3 position{};
  /// Scene units flown over the ground (x and z) since the start of the track.
  double distance = 0;
  /// The aircraft was put back at the start: the track breaks before this point.
  bool restarted = false;
};

/// A flight's track as the picture needs it, thinned as it grows so that its memory
/// stays bounded however long the flight; it ends at the last position added.
class Track {
 public:
  /// Adds the position of `tick` (and a touchdown, when the tick had one).
  void add(std::uint64_t tick, const StepReadings& readings);

  const std::vector<TrackPoint>& points() const { return points_; }
  /// Each touchdown with the point where it happened.
  const std::vector<std::pair<Touchdown, TrackPoint>>& touchdowns() const { return touchdowns_; }
  std::uint64_t ticks() const { return ticks_; }

  /// At most this many points are kept: beyond it, every other one goes.
  static constexpr std::size_t kMaxPoints = 20000;

 private:
  std::vector<TrackPoint> points_;
  std::vector<std::pair<Touchdown, TrackPoint>> touchdowns_;
  TrackPoint last_{};
  bool started_ = false;
  /// The last point is there only to end the track where the flight is.
  bool provisional_ = false;
  std::uint64_t ticks_ = 0;
  /// A point is kept once the track moved this far from the last one kept, scene units.
  double spacing_ = 0.5;
};

/// The picture: the track from above over the airfield's outline (the boxes BuildScenery
/// makes, the runway among them) with the start and end marked, and the height above the
/// runway over the distance flown below it; touchdowns marked on both, green on the runway
/// and red off it. `title` heads the picture.
std::string trackPicture(const Track& track, const std::string& title);

}  // namespace tarvolo
