// SPDX-License-Identifier: MIT
#include "flight/flight_session.h"

#include <utility>

namespace tarvolo {

FlightSession::FlightSession(FlightStep& step, const scene::Frame& camera, FlightLog* log,
                             const Recording* replay, std::string replayName)
    : step_(&step),
      camera_(&camera),
      log_(log),
      replay_(replay),
      replayName_(std::move(replayName)) {
  if (replay_ != nullptr) {
    feeder_.emplace(*replay_, *step_);
  }
}

void FlightSession::player(const FlightEvent& event) {
  using Kind = FlightEvent::Kind;
  if (replay_ == nullptr) {
    // Logged first: an event the step refuses with an error is in the recording too.
    if (log_ != nullptr) {
      log_->event(RecordedEvent{step_->ticks(), event});
    }
    step_->handle(event);
    return;
  }
  switch (event.kind) {
    case Kind::Pause:
    case Kind::Resume:
      // A pause moves nothing, and the replay counts the ticks the step flew.
      if (!verdict_) {
        step_->handle(event);
      }
      break;
    case Kind::Restart:
      if (step_->paused()) {
        step_->handle(FlightEvent{Kind::Resume});
      }
      step_->handle(event);
      feeder_.emplace(*replay_, *step_);
      verdict_.reset();
      endedAsRecorded_ = false;
      break;
    case Kind::KeyDown:
    case Kind::KeyUp: break;
  }
}

bool FlightSession::beforeStep() {
  if (replay_ == nullptr) {
    return true;
  }
  if (verdict_) {
    return false;
  }
  if (step_->paused()) {
    return true;  // the player's pause: the step stands still
  }
  feeder_->feed();
  if (!feeder_->finished()) {
    return true;
  }
  const FinalState replayed = finalStateOf(step_->state(), *camera_, feeder_->tick());
  endedAsRecorded_ = replay_->final && sameBits(replayed, *replay_->final);
  verdict_ = replayVerdict(replayName_, replayed, replay_->final);
  return false;
}

void FlightSession::end() {
  if (log_ != nullptr) {
    log_->finish(finalStateOf(step_->state(), *camera_, step_->ticks()));
  }
}

void FlightSession::abandon() {
  if (log_ != nullptr) {
    log_->abandon();
  }
}

}  // namespace tarvolo
