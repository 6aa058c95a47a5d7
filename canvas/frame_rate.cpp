// SPDX-License-Identifier: MIT
#include "canvas/frame_rate.h"

#include <algorithm>

namespace canvas {
namespace {
// Keeps the times of recent frames in a queue, which frameRendered trims and perSecond turns into
// a rate.
constexpr std::chrono::seconds kWindow{1};
}

void FrameRateMeter::frameRendered(Clock::time_point time) {
  if (!any_) {
    first_ = time;
    any_ = true;
  }
  recent_.push_back(time);
  while (!recent_.empty() && recent_.front() <= time - kWindow) {
    recent_.pop_front();
  }
}

double FrameRateMeter::perSecond(Clock::time_point now) const {
  if (!any_) {
    return 0;
  }
  if (now - first_ < kWindow) {
    if (recent_.size() < 2) {
      return 0;
    }
    const std::chrono::duration<double> span = recent_.back() - recent_.front();
    if (span.count() <= 0) {
      return 0;
    }
    // Counts gaps, not frames: 31 frames across 0.5 s make 30 / 0.5 = 60.
    return static_cast<double>(recent_.size() - 1) / span.count();
  }
  // The queue is trimmed only when a frame arrives, so old times are left out here again.
  const auto inWindow = std::count_if(recent_.begin(), recent_.end(),
                                      [&](Clock::time_point t) { return t > now - kWindow; });
  return static_cast<double>(inWindow) / std::chrono::duration<double>(kWindow).count();
}

}  // namespace canvas
