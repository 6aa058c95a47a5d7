// SPDX-License-Identifier: MIT
#pragma once
// FrameRateMeter: frames per second over the last second, from the times frames were
// rendered.

#include <chrono>
#include <deque>

namespace canvas {

/// Counts rendered frames and reports their rate over about the last second.
class FrameRateMeter {
 public:
  using Clock = std::chrono::steady_clock;

  /// Records a frame rendered at `time` (times never decrease).
  void frameRendered(Clock::time_point time);
  /// Frames per second at `now`: the frames of the last second; during the first second
  /// after the first frame, the rate between the first and the latest frame.
  double perSecond(Clock::time_point now) const;

 private:
  std::deque<Clock::time_point> recent_;
  Clock::time_point first_{};
  bool any_ = false;
};

}  // namespace canvas
