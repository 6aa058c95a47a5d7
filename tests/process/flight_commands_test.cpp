// SPDX-License-Identifier: MIT
// The recorded flight read without a window: --check, --track and --plot on files.
#include "process/flight_commands.h"

#include "tests/support/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace tarvolo {

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

/// A folder of the test's own, removed with what it holds.
class Folder : public TemporaryFolder {
 public:
  Folder() : TemporaryFolder("flight-commands") {}
};

// The two streams are kept apart, so a test can tell a result on out from an error on err.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs the command in this process with string streams in place of the real output. The picture
// path matters to Plot alone, so the other kinds may leave it empty.
Outcome run(FlightCommand::Kind kind, const std::string& file, const std::string& picture = "") {
  std::ostringstream out, err;
  const int status = runFlightCommand(FlightCommand{kind, file, picture}, out, err);
  return {status, out.str(), err.str()};
}

// Home pressed before the first tick; one tick flown with thrust 0.003 down the runway from
// the start: z = -80 + 0.003 in single precision, c29ffe77, the axes as they were.
const std::string kFinal =
    "end tick 1 position c18c0000 c26e0000 c29ffe77 axes 3f800000 00000000 00000000 "
    "00000000 3f800000 00000000 00000000 00000000 3f800000 thrust 3f689374bc6a7efa yaw "
    "00000000\n";

// The key goes down at tick 0, so the one tick is flown with thrust 0.003, and z goes from -80 to
// -79.997 as kFinal has it.
TEST(CheckCommand, SaysThatTheReplayEndsAsRecorded) {
  const Folder folder;
  const std::string file = folder.file("one.tvf", "tarvolo-flight 1\n0 down 36\n" + kFinal);
  const Outcome outcome = run(FlightCommand::Kind::Check, file);
  EXPECT_EQ(outcome.out, file +
                             ": the replay ends as recorded, to the bit: tick 1, x -17.5 y -59.5 "
                             "z -79.997, heading 0 degrees, thrust 0.003, yaw rate 0\n");
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, 0);
}

// With the key at tick 1 the only tick is flown before the thrust is set. The replay therefore
// ends with thrust 0.003 but z still at -80, and z alone differs from the recording.
TEST(CheckCommand, AnEventOneTickLaterIsADifference) {
  const Folder folder;
  const std::string file = folder.file("late.tvf", "tarvolo-flight 1\n1 down 36\n" + kFinal);
  const Outcome outcome = run(FlightCommand::Kind::Check, file);
  EXPECT_EQ(outcome.out, file +
                             ": the replay differs from the recording: replayed tick 1, x -17.5 "
                             "y -59.5 z -80, heading 0 degrees, thrust 0.003, yaw rate 0; "
                             "recorded tick 1, x -17.5 y -59.5 z -79.997, heading 0 degrees, "
                             "thrust 0.003, yaw rate 0\n");
  // A difference is a finding, so it is told on out, but the status is 1 as for an error.
  EXPECT_EQ(outcome.status, 1);
}

// The recording has no end line. Its last event, at tick 9, gives the tick named in the message.
TEST(CheckCommand, AFlightCutOffHasNothingToCheck) {
  const Folder folder;
  const std::string file = folder.file("cut.tvf", "tarvolo-flight 1\n0 down 36\n9 up 36\n");
  const Outcome outcome = run(FlightCommand::Kind::Check, file);
  EXPECT_EQ(outcome.err, "tarvolo: " + file +
                             ": no final state: the flight was cut off after tick 9, so there "
                             "is nothing to check\n");
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.status, 1);
}

TEST(FlightCommands, AFileThatIsNoRecordingGivesOneLine) {
  const Folder folder;
  const std::string file = folder.file("bad.tvf", "tarvolo-flight 1\n0 down 36\n0 up\n");
  for (const auto kind :
       {FlightCommand::Kind::Check, FlightCommand::Kind::Track, FlightCommand::Kind::Plot}) {
    // Each kind gets the picture path, so the check after the loop would also notice a file left
    // by Check or Track.
    const Outcome outcome = run(kind, file, folder.path() + "/out.svg");
    EXPECT_EQ(outcome.err,
              "tarvolo: " + file + ": line 3: an event has 3 words (tick, kind, code), not 2\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.status, 1);
  }
  // A recording that cannot be read must not leave an empty or partial picture behind.
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/out.svg"));
}

// Each line is well formed, so the fault shows only when the events are played: the flight pauses
// at tick 3, but the next event is stamped tick 9. Only the start of the message is pinned.
TEST(FlightCommands, AFlightThatCannotBeFlownGivesOneLine) {
  const Folder folder;
  const std::string file = folder.file("paused.tvf", "tarvolo-flight 1\n3 pause 0\n9 resume 0\n");
  const Outcome outcome = run(FlightCommand::Kind::Track, file);
  EXPECT_THAT(outcome.err, StartsWith("tarvolo: " + file + ": the flight is paused at tick 3"));
  EXPECT_EQ(outcome.status, 1);
}

// No end line is needed here, unlike for Check. The last event, at tick 3, ends the flight, so
// there are rows for ticks 0, 1 and 2. Row 1 already has the thrust but not yet the movement,
// which shows in row 2 as z -79.997.
TEST(TrackCommand, PrintsATickALine) {
  const Folder folder;
  const std::string file =
      folder.file("two.tvf", "tarvolo-flight 1\n1 down 36\n2 up 36\n3 down 36\n");
  const Outcome outcome = run(FlightCommand::Kind::Track, file);
  EXPECT_EQ(outcome.status, 0);
  std::istringstream lines(outcome.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "tick,x,y,z,heading,thrust,speed,climb");
  // tick, x, y, z and thrust as the flight has them; the thrust unset before Home.
  const char* const starts[] = {"0,-17.5,-59.5,-80,", "1,-17.5,-59.5,-80,",
                                "2,-17.5,-59.5,-79.997,"};
  const char* const thrusts[] = {"", "0.003", "0.003"};
  for (int tick = 0; tick < 3; ++tick) {
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_THAT(line, StartsWith(starts[tick]));
    std::istringstream fields(line);
    std::string field;
    // Reads six fields and keeps the last: columns 0 to 4 are tick, x, y, z and heading, and
    // column 5 is the thrust.
    for (int column = 0; column <= 5; ++column) {
      std::getline(fields, field, ',');
    }
    EXPECT_EQ(field, thrusts[tick]) << line;
  }
  // A fourth row would mean that tick 3 was flown as well.
  EXPECT_FALSE(std::getline(lines, line)) << line;
}

TEST(PlotCommand, WritesThePicture) {
  const Folder folder;
  const std::string file = folder.file("one.tvf", "tarvolo-flight 1\n0 down 36\n" + kFinal);
  const std::string picture = folder.path() + "/one.svg";
  const Outcome outcome = run(FlightCommand::Kind::Plot, file, picture);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  std::ifstream svg(picture);
  const std::string text((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
  EXPECT_THAT(text, StartsWith("<?xml"));
  // One tick at 60 a second is about 0.017 s, which one decimal place shows as 0.0.
  EXPECT_THAT(text, HasSubstr(file + ": 1 ticks, 0.0 s at 60 ticks a second"));
  // The closing tag shows that the picture was written to its end.
  EXPECT_THAT(text, HasSubstr("</svg>\n"));
}

// The recording itself is good, so the error comes from the picture's folder, which does not
// exist.
TEST(PlotCommand, APictureThatCannotBeWrittenGivesOneLine) {
  const Folder folder;
  const std::string file = folder.file("one.tvf", "tarvolo-flight 1\n0 down 36\n" + kFinal);
  const Outcome outcome = run(FlightCommand::Kind::Plot, file, "/nonexistent/one.svg");
  EXPECT_EQ(outcome.err, "tarvolo: cannot write the picture '/nonexistent/one.svg'\n");
  EXPECT_EQ(outcome.status, 1);
}

}  // namespace

}  // namespace tarvolo
