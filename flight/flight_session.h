// SPDX-License-Identifier: MIT
#pragma once
// The flight in the window between the player and the step: what the step receives is
// recorded with its tick, or, in a replay, a recording flies in place of the player.

#include "flight/flight_record.h"
#include "flight/flight_recorder.h"
#include "flight/flight_replay.h"
#include "flight/flight_step.h"
#include "scene/scene.h"

#include <optional>
#include <string>

namespace tarvolo {

class FlightSession {
 public:
  /// `log` (none: nothing is recorded) hears every event the step receives. With `replay`
  /// (the recording read from the file named `replayName`) the recording flies instead of
  /// the player. All must outlive the session.
  FlightSession(FlightStep& step, const scene::Frame& camera, FlightLog* log,
                const Recording* replay = nullptr, std::string replayName = {});

  /// An event of the player's. Flown: handed to the step and recorded. Replayed: a pause
  /// or resume goes to the step (the flight stops and goes on where it is), a restart
  /// starts the replay over, and keys do nothing.
  void player(const FlightEvent& event);
  /// Before the step of a tick: a replay hands the step the events of its tick. Whether the
  /// step is to run; false once the replay ended (its last frame stays). Throws
  /// RecordingError when the recording cannot be flown.
  bool beforeStep();
  /// Whether this is a replay.
  bool replaying() const { return replay_ != nullptr; }
  /// Once a replay ended: the line that says whether it ended as recorded.
  const std::optional<std::string>& verdict() const { return verdict_; }
  /// Once a replay ended: whether it ended in the recorded state, to the bit.
  bool endedAsRecorded() const { return endedAsRecorded_; }
  /// The flight ends (the window closes): the log gets the final state.
  void end();
  /// The flight failed: the log keeps the events it has.
  void abandon();

 private:
  FlightStep* step_;
  const scene::Frame* camera_;
  FlightLog* log_;
  const Recording* replay_;
  std::string replayName_;
  std::optional<Replay> feeder_;
  std::optional<std::string> verdict_;
  bool endedAsRecorded_ = false;
};

}  // namespace tarvolo
