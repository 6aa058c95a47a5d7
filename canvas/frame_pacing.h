// SPDX-License-Identifier: MIT
#pragma once
// FramePacer: at most one present a display refresh, as a vsync'd present gives, also
// where presenting does not wait (X11 without a compositor, software OpenGL, Xvfb). Plain
// C++: the canvas hands it the time each frame is ready and waits until the time it
// answers.

#include <chrono>
#include <optional>

namespace canvas {

/// Holds presents to one a refresh interval. A frame ready before an interval has passed
/// since the last present waits for the end of it; a frame ready later goes at once, and the
/// next interval counts from it: a machine that cannot keep up is not slowed further, and
/// no frames come in a burst to make up for the late one.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  /// `interval`: the display's refresh interval (positive).
  explicit FramePacer(Clock::duration interval);

  /// When the frame ready at `ready` is presented: `ready`, or the end of the interval
  /// after the last present if that comes later. Times never decrease.
  Clock::time_point presentAt(Clock::time_point ready);
  /// The next frame goes at once, whenever it is ready (after a time the canvas was not
  /// seen and drew nothing).
  void restart() { next_.reset(); }

  Clock::duration interval() const { return interval_; }

 private:
  Clock::duration interval_;
  // The earliest time of the next present: the last one's time (as answered, not as the
  // wait happened to end) plus the interval, so a sleep that ends late never adds up.
  std::optional<Clock::time_point> next_;
};

/// A frame's times as the canvas takes them: when it may be presented (paced or not) and
/// how long its own work took, from the last present to the frame drawn, so that neither
/// the pacing wait nor the present (a copy, or the window system's wait for the display)
/// counts as work.
class FrameTimes {
 public:
  using Clock = FramePacer::Clock;

  /// `pacing`: the refresh interval to pace presents to; unset: not paced.
  explicit FrameTimes(std::optional<Clock::duration> pacing);

  /// The frame was drawn at `now`: when to present it.
  Clock::time_point drawn(Clock::time_point now);
  /// The frame was presented at `now`: its work, unknown for the first frame (and the first
  /// after restart).
  std::optional<Clock::duration> presented(Clock::time_point now);
  /// Nothing was drawn for a while (the canvas was not seen): the next frame is the first.
  void restart();

 private:
  std::optional<FramePacer> pacer_;
  std::optional<Clock::time_point> lastPresented_;
  Clock::time_point drawn_{};
};

}  // namespace canvas
