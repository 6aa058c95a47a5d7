// SPDX-License-Identifier: MIT
#include "canvas/frame_pacing.h"

#include "canvas/error.h"

#include <algorithm>

namespace canvas {
namespace {

using Clock = FramePacer::Clock;

/// n ticks in the clock's units, rounded up: never a nanosecond before the tick.
Clock::duration ticks(std::int64_t n) { return std::chrono::ceil<Clock::duration>(Ticks(n)); }

// Works out when frames go to the display and how long their work took. FramePacer answers each
// ready time with a present time on its schedule; FrameTimes wraps an optional pacer and expects
// drawn, then presented, for each frame shown. Nothing here sleeps: the caller waits until the
// time answered.
void requirePositive(Clock::duration refresh) {
  if (refresh <= Clock::duration::zero()) {
    throw Error("FramePacer: the refresh interval must be positive");
  }
}

}  // namespace

FramePacer::FramePacer(Clock::duration refresh) : refresh_(refresh) { requirePositive(refresh); }

// The check comes first, so a refused interval leaves the old one in force.
void FramePacer::setRefresh(Clock::duration refresh) {
  requirePositive(refresh);
  refresh_ = refresh;
}

// One tick rounds up to 16,666,667 ns, and pacerRefresh rounds a 60 Hz refresh up likewise, so 60
// Hz does not count as slower.
bool FramePacer::slowerThanTicks() const { return refresh_ > ticks(1); }

FramePacer::Clock::duration FramePacer::interval() const {
  return slowerThanTicks() ? refresh_ : ticks(1);
}

FramePacer::Clock::time_point FramePacer::presentAt(Clock::time_point ready) {
  if (anchor_) {
    // Counted from the anchor, three ticks are exactly 50,000,000 ns; adding a rounded tick three
    // times would give 50,000,001.
    const Clock::time_point due =
        slowerThanTicks() ? last_ + refresh_ : *anchor_ + ticks(sinceAnchor_ + 1);
    if (ready <= due) {
      last_ = due;
      if (slowerThanTicks()) {
        // Moving the anchor along lets the ticks carry on from the latest present if setRefresh
        // brings a faster screen.
        anchor_ = due;
        sinceAnchor_ = 0;
      } else {
        ++sinceAnchor_;
      }
      return due;
    }
  }
  anchor_ = ready;
  sinceAnchor_ = 0;
  last_ = ready;
  return ready;
}

FrameTimes::FrameTimes(std::optional<Clock::duration> refresh) {
  if (refresh) {
    pacer_.emplace(*refresh);
  }
}

FrameTimes::Clock::time_point FrameTimes::drawn(Clock::time_point now) {
  // Noted before pacing, so the wait for the present time stays out of the work.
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

FrameTimes::Clock::time_point FrameTimes::unseen(Clock::time_point now) {
  // Without this, the next frame's work would include the unseen time; the pacer keeps its
  // schedule.
  lastPresented_.reset();
  return pacer_ ? pacer_->presentAt(now) : now;
}

void FrameTimes::setRefresh(Clock::duration refresh) {
  if (pacer_) {
    pacer_->setRefresh(refresh);
  }
}

std::chrono::duration<double> workInterval(std::chrono::duration<double> refresh) {
  return std::max(std::chrono::duration<double>(Ticks(1)), refresh);
}

FramePacer::Clock::duration pacerRefresh(std::chrono::duration<double> refresh) {
  return std::chrono::ceil<Clock::duration>(refresh);
}

}  // namespace canvas
