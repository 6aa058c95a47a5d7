// SPDX-License-Identifier: MIT
#include "flight/flight_replay.h"

#include "flight/flight_record.h"
#include "flight/flight_step.h"
#include "input/key_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <ranges>
#include <vector>

namespace tarvolo {

namespace {

using ::testing::HasSubstr;
using Kind = FlightEvent::Kind;

RecordedEvent at(std::uint64_t tick, Kind kind, std::int16_t code = 0) {
  return RecordedEvent{tick, FlightEvent{kind, code, 0}};
}

TEST(Replay, AnEventActsBeforeTheStepOfItsTick) {
  Recording recording;
  recording.events = {at(0, Kind::KeyDown, keys::kHome)};
  recording.final = FinalState{};
  recording.final->ticks = 1;
  const FinalState final = replayWithoutWindow(recording);
  EXPECT_EQ(final.ticks, 1u);
  EXPECT_EQ(final.thrust, std::optional<double>(0.003));
  // The first tick flew with that thrust: 0.003 forward from the start, down the runway.
  EXPECT_EQ(final.position, scene::Vector3(-17.5f, -59.5f, -80.0f + 0.003f));
}

TEST(Replay, StepsToTheFinalTickAfterTheLastEvent) {
  Recording recording;
  recording.events = {at(2, Kind::KeyDown, keys::kHome)};
  recording.final = FinalState{};
  recording.final->ticks = 5;
  std::vector<std::uint64_t> ticks;
  replayWithoutWindow(recording,
                      [&](std::uint64_t tick, const StepReadings& readings, const FlightStep&) {
                        ticks.push_back(tick);
                        // The thrust readout of a tick is the thrust its step applied.
                        EXPECT_EQ(readings.thrust.has_value(), tick >= 2) << tick;
                      });
  EXPECT_EQ(ticks, (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
}

TEST(Replay, AFlightCutOffEndsAtItsLastEvent) {
  Recording recording;
  recording.events = {at(0, Kind::KeyDown, keys::kHome), at(7, Kind::KeyUp, keys::kHome)};
  EXPECT_EQ(replayWithoutWindow(recording).ticks, 7u);
}

TEST(Replay, APausedFlightThatTheRecordingTakesOnIsRefused) {
  Recording recording;
  recording.events = {at(3, Kind::Pause), at(9, Kind::Resume)};
  try {
    replayWithoutWindow(recording);
    FAIL() << "replayed";
  } catch (const RecordingError& error) {
    EXPECT_THAT(error.what(), HasSubstr("paused at tick 3, yet the recording goes on to tick 9"));
  }
  // Paused to the end is a flight that ended paused.
  recording.events = {at(3, Kind::Pause)};
  EXPECT_EQ(replayWithoutWindow(recording).ticks, 3u);
}

/// A flight of a few thousand ticks with every kind of event, as a player might fly it:
/// a take-off, then keys at random ticks (each down later followed by its up, some while
/// paused), a restart half way and a second take-off.
std::vector<RecordedEvent> someFlight() {
  std::mt19937 random(34);
  const auto below = [&random](std::uint32_t n) {
    return static_cast<std::uint32_t>(random() % n);
  };
  std::vector<RecordedEvent> events;
  const std::int16_t keys[] = {keys::kLeft, keys::kRight, keys::kUp, keys::kDown,
                               keys::kHome, keys::kEnd,   32,        -1};
  std::uint64_t tick = 0;
  for (const std::uint64_t until : {2000, 4000}) {
    if (tick > 0) {
      events.push_back(at(tick, Kind::Restart));
    }
    for (int press = 0; press < 270; ++press) {
      events.push_back(at(tick += 1, Kind::KeyDown, keys::kHome));
    }
    events.push_back(at(tick, Kind::KeyUp, keys::kHome));
    while (tick < until) {
      tick += below(40);
      if (below(20) == 0) {
        events.push_back(at(tick, Kind::Pause));
        events.push_back(at(tick, Kind::KeyDown, keys::kLeft));
        events.push_back(at(tick, Kind::KeyUp, keys::kLeft));
        events.push_back(at(tick, Kind::Resume));
      } else {
        const std::int16_t key = keys[below(std::size(keys))];
        events.push_back(at(tick, Kind::KeyDown, key));
        events.push_back(at(tick + below(30), Kind::KeyUp, key));
      }
      std::ranges::stable_sort(events, {}, &RecordedEvent::tick);
    }
  }
  return events;
}

/// Flies `events` on a step of its own, as the window does: every event handed to the
/// step as its tick comes, then the step.
FinalState flown(const std::vector<RecordedEvent>& events, std::uint64_t ticks) {
  scene::Root root;
  scene::Frame& camera = root.CreateFrame(root.SceneFrame());
  FlightStep step(root, camera);
  step.placeAtStart();
  std::size_t next = 0;
  while (true) {
    while (next < events.size() && events[next].tick == step.ticks()) {
      step.handle(events[next++].event);
    }
    if (step.ticks() == ticks) {
      break;
    }
    step.step();
  }
  return finalStateOf(step.state(), camera, step.ticks());
}

TEST(Replay, AFlightOfThousandsOfTicksReplaysToTheSameBitsThroughItsText) {
  Recording recording;
  recording.events = someFlight();
  const std::uint64_t ticks = recording.events.back().tick + 100;
  recording.final = flown(recording.events, ticks);
  const Recording read = parseRecording(recordingText(recording));
  const FinalState replayed = replayWithoutWindow(read);
  EXPECT_TRUE(sameBits(replayed, *recording.final)) << describeFinalState(replayed) << "\n"
                                                    << describeFinalState(*recording.final);
  // The flight went somewhere: it is no replay of a flight that stood still.
  EXPECT_NE(replayed.position, scene::Vector3(-17.5f, -59.5f, -80));
}

TEST(Replay, OneEventMovedByOneTickEndsElsewhere) {
  Recording recording;
  recording.events = someFlight();
  const std::uint64_t ticks = recording.events.back().tick + 100;
  const FinalState recorded = flown(recording.events, ticks);
  // The last Right press (after the restart), one tick later.
  const auto right =
      std::ranges::find(recording.events | std::views::reverse,
                        at(0, Kind::KeyDown, keys::kRight).event, &RecordedEvent::event);
  ASSERT_NE(right, recording.events.rend());
  std::vector<RecordedEvent> moved = recording.events;
  moved[static_cast<std::size_t>(recording.events.rend() - right - 1)].tick += 1;
  std::ranges::stable_sort(moved, {}, &RecordedEvent::tick);
  EXPECT_FALSE(sameBits(flown(moved, ticks), recorded));
}

// A flight recorded once by the program in the window (take-off, turns, a pause, a restart,
// a landing), checked in: its replay here, in whatever build runs the tests, ends in the
// state the window recorded, to the bit.
TEST(RecordedCircuit, ReplaysToTheRecordedBits) {
  const Recording circuit = readRecording(TARVOLO_CIRCUIT);
  ASSERT_TRUE(circuit.final.has_value());
  EXPECT_GE(circuit.final->ticks, 2000u);
  for (const Kind kind : {Kind::KeyDown, Kind::KeyUp, Kind::Pause, Kind::Resume, Kind::Restart}) {
    EXPECT_TRUE(std::ranges::any_of(circuit.events, [kind](const RecordedEvent& e) {
      return e.event.kind == kind;
    })) << static_cast<int>(kind);
  }
  const FinalState replayed = replayWithoutWindow(circuit);
  EXPECT_TRUE(sameBits(replayed, *circuit.final)) << describeFinalState(replayed) << "\n"
                                                  << describeFinalState(*circuit.final);
}

// The turns of the scene take the sine and cosine of their angle in single precision from
// the C library (through GLM), which does not round them correctly in every case: a
// library that computes them otherwise (another release, another variant chosen for the
// processor) can turn a flight by another bit. The angles a flight turns by are few: the
// bank rate, the pitch rate and the turn rates, whole thousandths. This fingerprint of
// their sines and cosines was taken where tests/flight/data/circuit.tvf was recorded
// (Debian 12, glibc 2.36, x86-64 with FMA); where it differs, recordings made there may not
// replay here to the bit.
TEST(Replay, TheCLibraryTurnsByTheBitsItDidWhereTheCircuitWasRecorded) {
  std::uint64_t hash = 1469598103934665603u;  // FNV-1a over the 32-bit patterns
  const auto mix = [&hash](float value) {
    hash ^= std::bit_cast<std::uint32_t>(value);
    hash *= 1099511628211u;
  };
  for (int thousandths = -100000; thousandths <= 100000; ++thousandths) {
    // At run time, as the scene computes it, not folded by the compiler.
    volatile float angle = static_cast<float>(thousandths * 0.001);
    mix(std::sin(angle));
    mix(std::cos(angle));
  }
  for (const float rate : {0.02f, -0.02f, 0.007853982f, -0.007853982f}) {
    volatile float angle = rate;
    mix(std::sin(angle));
    mix(std::cos(angle));
  }
  EXPECT_EQ(hash, 0x7efb03636dd464cbu);
}

}  // namespace

}  // namespace tarvolo
