// SPDX-License-Identifier: MIT
#pragma once
// FramePacer: one present a tick, and a tick is 1/60 s of wall time whatever the display's
// refresh rate, since every motion of the flight is an amount per tick. Plain C++: the
// canvas hands it the time each frame is ready and waits until the time it answers; under
// vsync the present then waits for the refresh after that time.

#include <chrono>
#include <cstdint>
#include <optional>
#include <ratio>

namespace canvas {

/// The tick: 1/60 s of wall time, exactly (a count of them is exact in nanoseconds, so no
/// rounding adds up over a flight).
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 60>>;

/// Holds presents to one a tick, on a schedule of whole ticks: the n-th present after an
/// anchor goes at anchor + n ticks, so that on a screen that refreshes faster each tick is
/// shown for the same whole numbers of refreshes in an even pattern (2 at 120 Hz; 2, 2, 3,
/// 2, 3 at 144 Hz). A frame ready after its time goes at once and becomes the new anchor: a
/// machine that cannot keep up is not slowed further, and no frames come in a burst to make
/// up for the late one. A screen slower than 60 Hz (59.94 Hz) gets one present a refresh,
/// as a vsync'd present would give it.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  /// `refresh`: the display's refresh interval (positive).
  explicit FramePacer(Clock::duration refresh);

  /// When the frame ready at `ready` is presented: `ready`, or the next tick (the next
  /// refresh on a screen slower than 60 Hz) if that comes later. Times never decrease.
  Clock::time_point presentAt(Clock::time_point ready);
  /// The window went to a screen of another refresh interval (positive): it counts from the
  /// next present on; the ticks keep their schedule.
  void setRefresh(Clock::duration refresh);
  /// The next frame goes at once, whenever it is ready (after a time the canvas was not
  /// seen and drew nothing).
  void restart() { anchor_.reset(); }

  /// The display's refresh interval as last set.
  Clock::duration refresh() const { return refresh_; }
  /// The time between presents of a machine that keeps up: the tick, or the refresh where
  /// that is longer.
  Clock::duration interval() const;

 private:
  bool slowerThanTicks() const;

  Clock::duration refresh_;
  // The schedule: the last anchor (a present that was late, the first, or any present on
  // a screen slower than the ticks) and the presents since it. Times are the ones answered,
  // not the ones a wait happened to end at, so a sleep that ends late never adds up.
  std::optional<Clock::time_point> anchor_;
  std::int64_t sinceAnchor_ = 0;
  Clock::time_point last_{};
};

/// A frame's times as the canvas takes them: when it may be presented (paced or not) and
/// how long its own work took, from the last present to the frame drawn, so that neither
/// the pacing wait nor the present (a copy, or the window system's wait for the display)
/// counts as work.
class FrameTimes {
 public:
  using Clock = FramePacer::Clock;

  /// `refresh`: the display's refresh interval, to pace presents to one a tick on it;
  /// unset: not paced, every frame goes as soon as it is drawn.
  explicit FrameTimes(std::optional<Clock::duration> refresh);

  /// The frame was drawn at `now`: when to present it.
  Clock::time_point drawn(Clock::time_point now);
  /// The frame was presented at `now`: its work, unknown for the first frame (and the first
  /// after restart).
  std::optional<Clock::duration> presented(Clock::time_point now);
  /// Nothing was drawn for a while (the canvas was not seen): the next frame is the first.
  void restart();
  /// A tick at `now` went without a frame (the canvas is not seen): when it ends, as a
  /// present would (paced: the next tick; unpaced: `now`). The next frame's work is unknown.
  Clock::time_point unseen(Clock::time_point now);
  /// The display's refresh interval changed (another screen): paced presents follow it from
  /// the next one on.
  void setRefresh(Clock::duration refresh);

 private:
  std::optional<FramePacer> pacer_;
  std::optional<Clock::time_point> lastPresented_;
  Clock::time_point drawn_{};
};

/// The interval a frame's work has to fit on a display refreshing every `refresh`: the
/// tick, or the refresh on a screen slower than 60 Hz (a frame a refresh there).
std::chrono::duration<double> workInterval(std::chrono::duration<double> refresh);

/// A refresh interval in the pacer's units, rounded up (never a nanosecond shorter than the
/// refresh).
FramePacer::Clock::duration pacerRefresh(std::chrono::duration<double> refresh);

}  // namespace canvas
