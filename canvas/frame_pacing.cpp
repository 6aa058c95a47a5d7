// SPDX-License-Identifier: MIT
#include "canvas/frame_pacing.h"

#include "canvas/error.h"

#include <algorithm>

namespace canvas {

FramePacer::FramePacer(Clock::duration interval) : interval_(interval) {
  if (interval <= Clock::duration::zero()) {
    throw Error("FramePacer: the refresh interval must be positive");
  }
}

FramePacer::Clock::time_point FramePacer::presentAt(Clock::time_point ready) {
  const Clock::time_point at = next_ ? std::max(ready, *next_) : ready;
  next_ = at + interval_;
  return at;
}

FrameTimes::FrameTimes(std::optional<Clock::duration> pacing) {
  if (pacing) {
    pacer_.emplace(*pacing);
  }
}

FrameTimes::Clock::time_point FrameTimes::drawn(Clock::time_point now) {
  drawn_ = now;
  return pacer_ ? pacer_->presentAt(now) : now;
}

std::optional<FrameTimes::Clock::duration> FrameTimes::presented(Clock::time_point now) {
  std::optional<Clock::duration> work;
  if (lastPresented_) {
    work = drawn_ - *lastPresented_;
  }
  lastPresented_ = now;
  return work;
}

void FrameTimes::restart() {
  lastPresented_.reset();
  if (pacer_) {
    pacer_->restart();
  }
}

}  // namespace canvas
