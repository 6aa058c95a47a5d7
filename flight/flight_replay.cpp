// SPDX-License-Identifier: MIT
#include "flight/flight_replay.h"

#include "scene/scene.h"

#include <string>

namespace tarvolo {

// The step's count is never reset, so it serves as an offset: if the step stands at 100 here, its
// tick 103 is the recording's tick 3.
Replay::Replay(const Recording& recording, FlightStep& step)
    : recording_(&recording), step_(&step), firstTick_(step.ticks()) {}

std::uint64_t Replay::tick() const { return step_->ticks() - firstTick_; }

void Replay::feed() {
  const auto& events = recording_->events;
  // Matching by equality relies on ticks that never go backward and on a feed before each step; an
  // event whose tick was passed over would block those behind it.
  while (next_ < events.size() && events[next_].tick == tick()) {
    step_->handle(events[next_].event);
    ++next_;
  }
  // Checked after the loop, so a pause and a resume on the same tick pass.
  if (!finished() && step_->paused()) {
    const std::uint64_t ahead = next_ < events.size() ? events[next_].tick : recording_->lastTick();
    throw RecordingError("the flight is paused at tick " + std::to_string(tick()) +
                         ", yet the recording goes on to tick " + std::to_string(ahead));
  }
}

// With a last tick of 600, steps 0 to 599 run and the replay finishes at 600.
bool Replay::finished() const {
  return next_ == recording_->events.size() && tick() >= recording_->lastTick();
}

FinalState replayWithoutWindow(
    const Recording& recording,
    const std::function<void(std::uint64_t, const StepReadings&, const FlightStep&)>& afterStep) {
  scene::Root root;
  scene::Frame& camera = root.CreateFrame(root.SceneFrame());
  FlightStep step(root, camera);
  step.placeAtStart();
  Replay replay(recording, step);
  while (true) {
    // Feeding before the check lets events on the last tick act on the final state.
    replay.feed();
    if (replay.finished()) {
      break;
    }
    // Taken before step(), which advances the count.
    const std::uint64_t tick = replay.tick();
    const StepReadings readings = step.step();
    if (afterStep) {
      afterStep(tick, readings, step);
    }
  }
  return finalStateOf(step.state(), camera, replay.tick());
}

}  // namespace tarvolo
