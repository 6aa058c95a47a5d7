// SPDX-License-Identifier: MIT
#include "flight/flight_recorder.h"

#include "base/error.h"
#include "flight/flight_record.h"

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

using ::testing::HasSubstr;
using Kind = FlightEvent::Kind;

// Drives RecordingWriter and FlightLog against real files and reads the results back. A writer
// puts its header in the file when constructed, adds events as they come, and ends by finish, by
// abandon or by passing the tick limit; with Place::Replacing the text gathers in a part file that
// takes the target's place at the end. FlightLog passes events and the final state to several
// writers, and the tests settle what one writer's failure does to the flight and to the others.
RecordedEvent at(std::uint64_t tick, Kind kind, std::int16_t code = 0) {
  return RecordedEvent{tick, FlightEvent{kind, code, 0}};
}

// Only the tick differs between calls; thrust and yawRate keep their defaults.
FinalState finalAt(std::uint64_t ticks) {
  FinalState state;
  state.ticks = ticks;
  state.position = {-17.5f, -59.5f, -80};
  state.axes = {scene::Vector3{1, 0, 0}, scene::Vector3{0, 1, 0}, scene::Vector3{0, 0, 1}};
  return state;
}

/// A folder of the test's own, removed with what it holds.
class Folder : public TemporaryFolder {
 public:
  Folder() : TemporaryFolder("recorder") {}
};

// Gives the bytes on disk at this moment, even while a writer has the file open. A file that
// cannot be opened gives an empty string.
std::string contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(RecordingWriter, EachEventIsInTheFileAsSoonAsItIsAdded) {
  const Folder folder;
  RecordingWriter writer(folder / "f.tvf", RecordingWriter::Place::Directly);
  // The constructor has already written the header, so a flight without events still leaves a
  // readable file.
  EXPECT_EQ(contents(folder / "f.tvf"), "tarvolo-flight 1\n");
  writer.add(at(3, Kind::KeyDown, 36));
  writer.add(at(4, Kind::Pause));
  // Read while the writer still has the file open, as after a kill.
  EXPECT_EQ(contents(folder / "f.tvf"), "tarvolo-flight 1\n3 down 36\n4 pause 0\n");
  writer.finish(finalAt(9));
  EXPECT_TRUE(writer.ended());
  const Recording read = readRecording(folder / "f.tvf");
  EXPECT_EQ(read.events.size(), 2u);
  ASSERT_TRUE(read.final.has_value());
  EXPECT_TRUE(sameBits(*read.final, finalAt(9)));
  // After the end nothing more is written.
  writer.add(at(10, Kind::KeyUp, 36));
  writer.finish(finalAt(11));
  EXPECT_EQ(readRecording(folder / "f.tvf").events.size(), 2u);
}

TEST(RecordingWriter, ReplacingKeepsTheOldFileWholeUntilTheEnd) {
  const Folder folder;
  const std::string path = folder / "last.tvf";
  std::ofstream(path) << "the flight before\n";
  {
    RecordingWriter writer(path, RecordingWriter::Place::Replacing);
    // The process id in the name keeps two processes recording to one path from writing into the
    // same part file.
    EXPECT_EQ(writer.partPath(), path + "." + std::to_string(getpid()) + ".part");
    writer.add(at(3, Kind::KeyDown, 36));
    EXPECT_EQ(contents(path), "the flight before\n");
    EXPECT_EQ(contents(writer.partPath()), "tarvolo-flight 1\n3 down 36\n");
    writer.finish(finalAt(9));
    // The part file is renamed over the old one, so the path holds either the whole old file or
    // the whole new one.
    EXPECT_FALSE(std::filesystem::exists(writer.partPath()));
  }
  EXPECT_TRUE(readRecording(path).final.has_value());
}

TEST(RecordingWriter, AFlightThatDoesNotEndLeavesItsPartFile) {
  const Folder folder;
  const std::string path = folder / "last.tvf";
  std::string part;
  {
    // The writer goes out of scope with neither finish nor abandon called. Its destructor then
    // leaves the part file where it is, under the name saved in part.
    RecordingWriter writer(path, RecordingWriter::Place::Replacing);
    part = writer.partPath();
    writer.add(at(3, Kind::KeyDown, 36));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(contents(part), "tarvolo-flight 1\n3 down 36\n");
}

TEST(RecordingWriter, AnAbandonedFlightKeepsItsEventsInPlace) {
  const Folder folder;
  const std::string path = folder / "last.tvf";
  RecordingWriter writer(path, RecordingWriter::Place::Replacing);
  writer.add(at(3, Kind::KeyDown, 36));
  // Unlike plain destruction, abandon moves the part file into place, without a final line, so the
  // path reads as a flight cut off.
  writer.abandon();
  const Recording read = readRecording(path);
  EXPECT_EQ(read.events.size(), 1u);
  EXPECT_FALSE(read.final.has_value());
  EXPECT_FALSE(std::filesystem::exists(writer.partPath()));
}

TEST(RecordingWriter, AFlightPastTheTickLimitEndsCutOffBeforeIt) {
  const Folder folder;
  RecordingWriter writer(folder / "long.tvf", RecordingWriter::Place::Directly);
  writer.add(at(kMaxRecordedTicks, Kind::KeyDown, 36));
  // The limit itself is still recorded, as the event above shows; one tick more is dropped and
  // ends the writer, so the finish below adds nothing.
  writer.add(at(kMaxRecordedTicks + 1, Kind::KeyUp, 36));
  EXPECT_TRUE(writer.ended());
  writer.finish(finalAt(kMaxRecordedTicks + 5));
  const Recording read = readRecording(folder / "long.tvf");
  EXPECT_EQ(read.events.size(), 1u);
  EXPECT_FALSE(read.final.has_value());
  // A final state past the limit is left out too: the flight reads as cut off.
  RecordingWriter other(folder / "other.tvf", RecordingWriter::Place::Directly);
  other.finish(finalAt(kMaxRecordedTicks + 1));
  EXPECT_FALSE(readRecording(folder / "other.tvf").final.has_value());
}

TEST(RecordingWriter, AFileThatCannotBeWrittenIsNamed) {
  // This device opens normally but fails on writing. The error comes from the constructor because
  // the header is written there, and the whole message is compared.
  EXPECT_THAT([] { RecordingWriter("/dev/full", RecordingWriter::Place::Directly); },
              ::testing::ThrowsMessage<Error>(
                  "cannot write the recording '/dev/full': No space left on device"));
  // Here the opening fails already, since the folder does not exist.
  EXPECT_THAT([] { RecordingWriter("/nonexistent/f.tvf", RecordingWriter::Place::Directly); },
              ::testing::ThrowsMessage<Error>(HasSubstr("'/nonexistent/f.tvf': No such file")));
}

TEST(FlightLog, EveryRecordingHearsTheFlight) {
  const Folder folder;
  FlightLog log;
  log.keep(std::make_unique<RecordingWriter>(folder / "a.tvf", RecordingWriter::Place::Directly));
  log.keepQuietly(
      std::make_unique<RecordingWriter>(folder / "b.tvf", RecordingWriter::Place::Replacing));
  log.event(at(1, Kind::KeyDown, 40));
  log.finish(finalAt(2));
  // The two files are compared with the log still alive, so finish alone must have moved b.tvf
  // into place.
  EXPECT_EQ(contents(folder / "a.tvf"), contents(folder / "b.tvf"));
  EXPECT_EQ(readRecording(folder / "a.tvf").events.size(), 1u);
}

TEST(FlightLog, ARecordingKeptWithoutAskingThatFailsStopsAloneAndIsTold) {
  const Folder folder;
  std::filesystem::create_directory(folder / "state");
  std::vector<std::string> told;
  // The function is told why a recording added by keepQuietly failed, in place of an exception.
  FlightLog log([&told](const std::string& why) { told.push_back(why); });
  log.keep(std::make_unique<RecordingWriter>(folder / "a.tvf", RecordingWriter::Place::Directly));
  log.keepQuietly(std::make_unique<RecordingWriter>(folder / "state/last.tvf",
                                                    RecordingWriter::Place::Replacing));
  // The folder goes while the flight is on: the rename at the end fails.
  log.event(at(1, Kind::KeyDown, 40));
  // On POSIX an open file can still be written after its name is removed, so the loss shows only
  // when the part file is to be renamed.
  std::filesystem::remove_all(folder / "state");
  log.finish(finalAt(2));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_THAT(told[0], HasSubstr("state/last.tvf"));
  // The failure of one writer must not keep the other from getting its final state.
  EXPECT_TRUE(readRecording(folder / "a.tvf").final.has_value());
}

TEST(FlightLog, ARecordingAskedForThatFailsEndsTheFlight) {
  const Folder folder;
  std::filesystem::create_directory(folder / "asked");
  FlightLog log;
  log.keep(
      std::make_unique<RecordingWriter>(folder / "asked/a.tvf", RecordingWriter::Place::Replacing));
  std::filesystem::remove_all(folder / "asked");
  // The same loss as in the test before, but this recording was added by keep, so the error
  // reaches the caller.
  EXPECT_THROW(log.finish(finalAt(2)), Error);
}

}  // namespace

}  // namespace tarvolo
