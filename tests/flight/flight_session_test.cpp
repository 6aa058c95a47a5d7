// SPDX-License-Identifier: MIT
#include "flight/flight_session.h"

#include "input/key_table.h"

#include "tests/support/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace tarvolo {

namespace {

using ::testing::StartsWith;
using Kind = FlightEvent::Kind;

FlightEvent key(Kind kind, std::int16_t code = 0) { return FlightEvent{kind, code, 0}; }

/// A flight as the window has it: a scene, the camera, the step.
struct Flight {
  Flight() { step.placeAtStart(); }
  /// Ticks as the window does: the session first, then the step if it says so.
  int fly(int ticks, FlightSession& session) {
    int stepped = 0;
    for (int i = 0; i < ticks; ++i) {
      if (session.beforeStep()) {
        step.step();
        ++stepped;
      }
    }
    return stepped;
  }
  scene::Root root;
  scene::Frame& camera = root.CreateFrame(root.SceneFrame());
  FlightStep step{root, camera};
};

/// A folder of the test's own, removed with what it holds.
class Folder : public TemporaryFolder {
 public:
  Folder() : TemporaryFolder("session") {}
};

/// Flies a flight with every kind of event, recorded into `path`.
void recordAFlight(const std::string& path) {
  FlightLog log;
  log.keep(std::make_unique<RecordingWriter>(path, RecordingWriter::Place::Directly));
  Flight flight;
  FlightSession session(flight.step, flight.camera, &log);
  for (int press = 0; press < 260; ++press) {
    session.player(key(Kind::KeyDown, keys::kHome));
    flight.fly(1, session);
  }
  session.player(key(Kind::KeyUp, keys::kHome));
  flight.fly(300, session);
  session.player(key(Kind::KeyDown, keys::kLeft));
  flight.fly(30, session);
  session.player(key(Kind::Pause));
  EXPECT_EQ(flight.fly(50, session), 50);  // the step runs, and stands still
  session.player(key(Kind::KeyDown, keys::kUp));
  session.player(key(Kind::Resume));
  flight.fly(20, session);
  session.player(key(Kind::KeyUp, keys::kUp));
  flight.fly(400, session);
  session.player(key(Kind::Restart));
  session.player(key(Kind::KeyDown, keys::kHome));
  flight.fly(100, session);
  session.end();
}

TEST(FlightSession, RecordsWhatTheStepReceivesWithItsTick) {
  const Folder folder;
  recordAFlight(folder / "f.tvf");
  const Recording recording = readRecording(folder / "f.tvf");
  ASSERT_EQ(recording.events.size(), 260u + 8);
  EXPECT_EQ(recording.events.front(), (RecordedEvent{0, key(Kind::KeyDown, keys::kHome)}));
  EXPECT_EQ(recording.events[259], (RecordedEvent{259, key(Kind::KeyDown, keys::kHome)}));
  EXPECT_EQ(recording.events[260], (RecordedEvent{260, key(Kind::KeyUp, keys::kHome)}));
  // Paused ticks do not count: the resume has the pause's tick.
  EXPECT_EQ(recording.events[262], (RecordedEvent{590, key(Kind::Pause)}));
  EXPECT_EQ(recording.events[264], (RecordedEvent{590, key(Kind::Resume)}));
  ASSERT_TRUE(recording.final.has_value());
  EXPECT_EQ(recording.final->ticks, 1110u);
  EXPECT_TRUE(sameBits(replayWithoutWindow(recording), *recording.final));
}

TEST(FlightSession, AReplayFliesTheRecordingWhateverThePlayerPresses) {
  const Folder folder;
  recordAFlight(folder / "f.tvf");
  const Recording recording = readRecording(folder / "f.tvf");
  Flight flight;
  FlightSession session(flight.step, flight.camera, nullptr, &recording, "f.tvf");
  EXPECT_TRUE(session.replaying());
  flight.fly(100, session);
  session.player(key(Kind::KeyDown, keys::kRight));
  session.player(key(Kind::KeyDown, keys::kEnd));
  flight.fly(100, session);
  session.player(key(Kind::KeyUp, keys::kRight));
  // The player's pause stops the replay where it is, for as long as it lasts.
  session.player(key(Kind::Pause));
  flight.fly(500, session);
  EXPECT_EQ(flight.step.ticks(), 200u);
  session.player(key(Kind::Resume));
  EXPECT_EQ(flight.fly(2000, session), 910);
  ASSERT_TRUE(session.verdict().has_value());
  EXPECT_TRUE(session.endedAsRecorded());
  EXPECT_THAT(*session.verdict(), StartsWith("f.tvf: the replay ends as recorded, to the bit: "));
  // Ended, the flight stands: nothing more is stepped.
  EXPECT_EQ(flight.fly(10, session), 0);
}

TEST(FlightSession, ARestartStartsTheReplayOver) {
  const Folder folder;
  recordAFlight(folder / "f.tvf");
  const Recording recording = readRecording(folder / "f.tvf");
  Flight flight;
  FlightSession session(flight.step, flight.camera, nullptr, &recording, "f.tvf");
  flight.fly(2000, session);
  ASSERT_TRUE(session.endedAsRecorded());
  session.player(key(Kind::Pause));
  session.player(key(Kind::Restart));
  EXPECT_FALSE(session.verdict().has_value());
  EXPECT_FALSE(flight.step.paused());
  EXPECT_EQ(flight.fly(2000, session), 1110);
  EXPECT_TRUE(session.endedAsRecorded());
}

TEST(FlightSession, AReplayThatEndsElsewhereSaysSo) {
  const Folder folder;
  recordAFlight(folder / "f.tvf");
  Recording recording = readRecording(folder / "f.tvf");
  recording.final->yawRate = 1;
  Flight flight;
  FlightSession session(flight.step, flight.camera, nullptr, &recording, "f.tvf");
  flight.fly(2000, session);
  EXPECT_FALSE(session.endedAsRecorded());
  EXPECT_THAT(*session.verdict(), StartsWith("f.tvf: the replay differs from the recording: "));
}

}  // namespace

}  // namespace tarvolo
