// SPDX-License-Identifier: MIT
#pragma once
// A recorded flight flown again: its events handed to a flight's step at the ticks they
// arrived on, the window's replay and the replay without a window alike.

#include "flight/flight_record.h"
#include "flight/flight_step.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tarvolo {

/// Feeds a recording's events to a step. The step's tick count when the replay begins is
/// the recording's tick 0.
class Replay {
 public:
  /// `recording` and `step` must outlive the replay.
  Replay(const Recording& recording, FlightStep& step);

  /// Hands the step every event of its current tick. Call before each step; then, unless
  /// finished(), step once. Throws RecordingError when the step is paused while the
  /// recording goes on (a paused step's tick stays, so it would never get there).
  void feed();
  /// Whether the recording's last tick is reached (and its events handed over): no more
  /// steps belong to the flight.
  bool finished() const;
  /// The recording's tick the step stands at.
  std::uint64_t tick() const;

 private:
  const Recording* recording_;
  FlightStep* step_;
  std::uint64_t firstTick_;
  std::size_t next_ = 0;
};

/// Flies `recording` without a window, at full speed, on a scene of its own (the camera
/// alone: the airfield does not act on the flight). `afterStep`, when given, sees each
/// tick's readings and the step, with the recording's tick of that step. Returns the state
/// the flight ends in; throws RecordingError as Replay::feed does, and Error when the
/// flight itself fails.
FinalState replayWithoutWindow(const Recording& recording,
                               const std::function<void(std::uint64_t tick, const StepReadings&,
                                                        const FlightStep&)>& afterStep = {});

}  // namespace tarvolo
