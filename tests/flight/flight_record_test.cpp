// SPDX-License-Identifier: MIT
#include "flight/flight_record.h"

#include "flight/flight_replay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvolo {

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Kind = FlightEvent::Kind;

// Checks the text form of a flight recording from both sides: written lines are compared with text
// spelled out by hand, and the parser is given whole, cut off, malformed, oversized and randomly
// damaged texts. Most texts come from recordingWith, which puts event lines between a valid header
// and a valid final line, so what goes wrong lies in the part a test supplies. The file tests put
// texts on disk and go through readRecording, which names the path in its errors. The fuzzing
// replays a seed flight for its final state, then damages its text, parses it and flies what is
// still accepted.
RecordedEvent at(std::uint64_t tick, Kind kind, std::int16_t code = 0) {
  return RecordedEvent{tick, FlightEvent{kind, code, 0}};
}

/// A final state with every field set apart from the others.
FinalState someFinalState() {
  FinalState state;
  // Event lines put before this final state may reach tick 3000 but not pass it; the row
  // EventAfterTheFinalTick uses 3001 to be refused.
  state.ticks = 3000;
  state.position = {-17.5f, -59.5f, -80};
  state.axes = {scene::Vector3{1, 0, 0}, scene::Vector3{0, 1, 0}, scene::Vector3{0, 0, 1}};
  state.thrust = 0.003;
  state.yawRate = 0.001f;
  return state;
}

const char* const kHeader = "tarvolo-flight 1\n";
// someFinalState() written out by hand: -17.5 is c18c0000, -59.5 c26e0000, -80 c2a00000,
// 1 3f800000, the double 0.003 3f689374bc6a7efa and the single 0.001 3a83126f.
const char* const kFinalLine =
    "end tick 3000 position c18c0000 c26e0000 c2a00000 axes 3f800000 00000000 00000000 "
    "00000000 3f800000 00000000 00000000 00000000 3f800000 thrust 3f689374bc6a7efa yaw "
    "3a83126f\n";

std::string recordingWith(const std::string& lines) {
  return std::string(kHeader) + lines + kFinalLine;
}

TEST(RecordingText, WritesEachLineAsDocumented) {
  EXPECT_EQ(recordingHeaderLine(), kHeader);
  EXPECT_EQ(recordingEventLine(at(12, Kind::KeyDown, 36)), "12 down 36\n");
  EXPECT_EQ(recordingEventLine(at(0, Kind::KeyUp, -5)), "0 up -5\n");
  EXPECT_EQ(recordingEventLine(at(7, Kind::Pause)), "7 pause 0\n");
  EXPECT_EQ(recordingEventLine(at(8, Kind::Resume)), "8 resume 0\n");
  EXPECT_EQ(recordingEventLine(at(9, Kind::Restart)), "9 restart 0\n");
  EXPECT_EQ(recordingFinalLine(someFinalState()), kFinalLine);
  // The word "unset" stands where the 16 hex digits would, so the line has 21 words either way and
  // an absent thrust cannot be taken for a thrust of 0.
  FinalState unset = someFinalState();
  unset.thrust.reset();
  EXPECT_THAT(recordingFinalLine(unset), HasSubstr(" thrust unset yaw "));
  // What is written must pass the reader's line limit of 200 bytes. With a thrust set, kFinalLine
  // has 172 characters before its newline; the unset form is 11 shorter.
  EXPECT_LE(recordingFinalLine(unset).size(), kMaxRecordingLineBytes);
}

TEST(RecordingText, ReadsBackWhatItWrote) {
  Recording recording;
  // Ticks may repeat but not go back, and events of one tick must return in the order they were
  // given, as the three at tick 5 do. The codes include both ends of the 16-bit range. The last
  // event shares the final state's tick, 3000, the latest one accepted.
  recording.events = {at(0, Kind::KeyDown, 36), at(0, Kind::KeyUp, 36),
                      at(5, Kind::Pause),       at(5, Kind::KeyDown, INT16_MIN),
                      at(5, Kind::Resume),      at(9, Kind::KeyDown, INT16_MAX),
                      at(9, Kind::Restart),     at(3000, Kind::KeyUp, 40)};
  FinalState final = someFinalState();
  // Values whose bits a decimal text could lose: -0, a subnormal, the smallest double.
  final.yawRate = -0.0f;
  final.position.x = 0x1p-149f;
  final.thrust = 0x1p-1074;
  recording.final = final;
  const Recording read = parseRecording(recordingText(recording));
  EXPECT_EQ(read.events, recording.events);
  ASSERT_TRUE(read.final.has_value());
  // Comparing with == would let a lost sign through, since -0 equals 0. The signbit check below
  // shows the same without relying on sameBits.
  EXPECT_TRUE(sameBits(*read.final, final));
  EXPECT_TRUE(std::signbit(read.final->yawRate));
}

TEST(RecordingText, AFlightCutOffHasItsEventsAndNoFinalState) {
  // Both event lines are whole, so this is no error, unlike a text that stops inside a line. With
  // no final state, lastTick() comes from the last event, 40.
  const Recording read = parseRecording(std::string(kHeader) + "3 down 36\n40 up 36\n");
  EXPECT_EQ(read.events.size(), 2u);
  EXPECT_FALSE(read.final.has_value());
  EXPECT_EQ(read.lastTick(), 40u);
}

TEST(FinalStates, DifferInAnyBit) {
  const FinalState base = someFinalState();
  EXPECT_TRUE(sameBits(base, base));
  // Changes a copy of base and asks in both orders, so a comparison that looks at one side alone,
  // say at whether its own thrust is set, is caught.
  const auto differs = [&](auto change) {
    FinalState other = base;
    change(other);
    return !sameBits(base, other) && !sameBits(other, base);
  };
  EXPECT_TRUE(differs([](FinalState& s) { s.ticks += 1; }));
  // One step of nextafter is the smallest change a single can show, so a comparison with any
  // tolerance would fail here.
  EXPECT_TRUE(differs([](FinalState& s) { s.position.x = std::nextafter(s.position.x, 0.0f); }));
  EXPECT_TRUE(differs([](FinalState& s) { s.position.y = std::nextafter(s.position.y, 0.0f); }));
  EXPECT_TRUE(differs([](FinalState& s) { s.position.z = std::nextafter(s.position.z, 0.0f); }));
  for (int axis = 0; axis < 3; ++axis) {
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(3 * axis + i);
      EXPECT_TRUE(differs([&](FinalState& s) {
        // A zero becomes -0, which is equal by value but not in its bits; a one becomes the
        // nearest single below 1.
        s.axes[static_cast<std::size_t>(axis)][i] =
            s.axes[static_cast<std::size_t>(axis)][i] == 0 ? -0.0f : 0.99999994f;
      }));
    }
  }
  EXPECT_TRUE(differs([](FinalState& s) { s.thrust = std::nextafter(*s.thrust, 1.0); }));
  EXPECT_TRUE(differs([](FinalState& s) { s.thrust.reset(); }));
  EXPECT_TRUE(differs([](FinalState& s) { s.yawRate = -s.yawRate; }));
}

// One text to refuse. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores; says needs to be just a part of the error message.
struct BadRow {
  const char* name;
  std::string text;
  const char* says;
};

// GoogleTest finds this by the argument's namespace and prints the name in place of the raw text,
// which may hold thousands of bytes or control characters.
void PrintTo(const BadRow& row, std::ostream* out) { *out << row.name; }

// One byte past the limit. It must be defined above kBadRows, whose LongLine row copies it while
// the globals are being initialised in order.
const std::string kTooLong(kMaxRecordingLineBytes + 1, '1');

const BadRow kBadRows[] = {
    {"Empty", "", "empty: not a Tarvolo flight recording"},
    {"AnotherProgram", "P3\n2 2\n", "not a Tarvolo flight recording"},
    {"AnotherProgramsLongFirstLine", std::string(5000, '\x7f') + "\n",
     "not a Tarvolo flight recording"},
    {"AnotherVersion", "tarvolo-flight 2\n", "line 1: a recording of version '2'; this program"},
    {"HeaderCutOff", "tarvolo-fli", "not a Tarvolo flight recording"},
    {"HeaderWithoutItsEnd", "tarvolo-flight 1", "line 1: cut off"},
    {"CutOffInAnEvent", std::string(kHeader) + "12 dow", "line 2: cut off"},
    {"CutOffInTheFinalState", std::string(kHeader) + "end tick 3", "line 2: cut off"},
    {"CarriageReturns", "tarvolo-flight 1\r\n", "a recording of version '1\r'"},
    {"EmptyLine", recordingWith("\n"), "line 2: an event has 3 words"},
    {"UnknownKind", recordingWith("12 sideways 36\n"), "line 2: 'sideways' is no kind"},
    {"TwoSpaces", recordingWith("12  down 36\n"), "line 2: an event has 3 words"},
    {"NegativeTick", recordingWith("-1 down 36\n"), "line 2: '-1' is not a tick"},
    {"PlusTick", recordingWith("+1 down 36\n"), "line 2: '+1' is not a tick"},
    {"HugeTick", recordingWith("99999999999999999999999 down 36\n"), "is not a tick"},
    {"TickPastTheLimit", recordingWith("5184001 down 36\n"), "past the limit of 5184000 ticks"},
    {"TicksGoingBack", recordingWith("12 down 36\n11 up 36\n"),
     "line 3: tick 11 goes back from tick 12"},
    {"KeyCodeOutOfRange", recordingWith("12 down 32768\n"), "'32768' is not a key code"},
    {"KeyCodeNotANumber", recordingWith("12 down 0x24\n"), "'0x24' is not a key code"},
    {"PauseWithACode", recordingWith("12 pause 36\n"), "a pause event has the code 0"},
    {"EventAfterTheFinalTick", recordingWith("3001 down 36\n"),
     "the final state's tick 3000 is before the last event's, 3001"},
    {"TextAfterTheFinalState", recordingWith("") + "12 down 36\n", "text after the final state"},
    {"TwoFinalStates", recordingWith("") + kFinalLine, "line 3: text after the final state"},
    {"LongLine", recordingWith(kTooLong + "\n"), "line 2: longer than the limit of 200 bytes"},
    {"FinalStateShort", std::string(kHeader) + "end tick 3000 position\n",
     "the final state has 4 words, not 21"},
    {"FinalStateWrongWord",
     std::string(kHeader) +
         "end tick 3000 place c18c0000 c26e0000 c2a00000 axes 3f800000 00000000 00000000 "
         "00000000 3f800000 00000000 00000000 00000000 3f800000 thrust unset yaw 3a83126f\n",
     "'place' where 'position' belongs"},
    {"FinalStateUpperCaseHex",
     std::string(kHeader) +
         "end tick 3000 position C18C0000 c26e0000 c2a00000 axes 3f800000 00000000 00000000 "
         "00000000 3f800000 00000000 00000000 00000000 3f800000 thrust unset yaw 3a83126f\n",
     "'C18C0000' is not the bit pattern of a single"},
    {"FinalStateShortHex",
     std::string(kHeader) +
         "end tick 3000 position c18c000 c26e0000 c2a00000 axes 3f800000 00000000 00000000 "
         "00000000 3f800000 00000000 00000000 00000000 3f800000 thrust unset yaw 3a83126f\n",
     "'c18c000' is not the bit pattern of a single"},
    {"FinalStateNotANumber",
     std::string(kHeader) +
         "end tick 3000 position 7fc00000 c26e0000 c2a00000 axes 3f800000 00000000 00000000 "
         "00000000 3f800000 00000000 00000000 00000000 3f800000 thrust unset yaw 3a83126f\n",
     "'7fc00000' is not a finite number"},
    {"FinalStateInfiniteThrust",
     std::string(kHeader) +
         "end tick 3000 position c18c0000 c26e0000 c2a00000 axes 3f800000 00000000 00000000 "
         "00000000 3f800000 00000000 00000000 00000000 3f800000 thrust 7ff0000000000000 yaw "
         "3a83126f\n",
     "'7ff0000000000000' is not a finite number"},
};

class BadRecordingTest : public ::testing::TestWithParam<BadRow> {};

// The limit does not count the newline: 200 digits and a newline pass the length check, and the
// refusal then comes from the number of words. The LongLine row has one digit more and fails on
// length.
TEST(BadRecording, ALineOfTheLimitIsReadAsALine) {
  const std::string longest(kMaxRecordingLineBytes, '1');
  try {
    parseRecording(recordingWith(longest + "\n"));
    // Reached only if nothing was thrown. FAIL() records the failure and returns from the test, so
    // a parser that accepts the text cannot pass unnoticed.
    FAIL() << "read as a recording";
  } catch (const RecordingError& error) {
    EXPECT_THAT(error.what(), HasSubstr("line 2: an event has 3 words"));
  }
}

TEST(FinalStates, AreReadFromTheCamera) {
  scene::Root root;
  scene::Frame& camera = root.CreateFrame(root.SceneFrame());
  camera.SetPosition(nullptr, 1, 2, 3);
  // A quarter turn about the vertical: +z toward +x.
  camera.AddRotation(scene::Combine::Before, 0, 1, 0, static_cast<float>(std::numbers::pi / 2));
  AircraftState state;
  state.thrust = 0.5;
  state.yawRate = 0.002f;
  const FinalState final = finalStateOf(state, camera, 77);
  EXPECT_EQ(final.ticks, 77u);
  EXPECT_EQ(final.position, scene::Vector3(1, 2, 3));
  // Pi / 2 is rounded to a single, so the cosine comes out near 4e-8 instead of 0 and the axes
  // cannot be compared exactly.
  constexpr float kTurnTolerance = 1e-6f;
  // Each row is where one camera axis points after the turn: x to -z, y unchanged, z to +x. If
  // rows and columns were swapped, the first row would be {0, 0, 1}, so this also fixes the order
  // of the numbers.
  const scene::Vector3 expected[] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(final.axes[axis][i], expected[axis][i], kTurnTolerance) << axis << " " << i;
    }
  }
  EXPECT_EQ(final.thrust, std::optional<double>(0.5));
  EXPECT_EQ(final.yawRate, 0.002f);
}

TEST_P(BadRecordingTest, IsRefusedWithWhatIsWrong) {
  try {
    parseRecording(GetParam().text);
    FAIL() << "read as a recording";
  } catch (const RecordingError& error) {
    EXPECT_THAT(error.what(), HasSubstr(GetParam().says));
  }
}

// With no prefix given and the row's name as suffix, a case is called
// BadRecordingTest.IsRefusedWithWhatIsWrong/EmptyLine, for example, and can be picked by that name
// in a filter.
INSTANTIATE_TEST_SUITE_P(, BadRecordingTest, ::testing::ValuesIn(kBadRows),
                         [](const ::testing::TestParamInfo<BadRow>& row) {
                           return std::string(row.param.name);
                         });

TEST(BadRecording, MoreEventsThanTheLimitAreRefused) {
  std::string text = kHeader;
  // An event line here is 10 bytes, so 11 for each leaves room for the header and the extra line
  // without the text being moved as it grows.
  text.reserve(kMaxRecordedEvents * 11 + 100);
  for (std::size_t i = 0; i <= kMaxRecordedEvents; ++i) {
    text += "1 down 36\n";
  }
  EXPECT_THROW(
      {
        try {
          parseRecording(text);
        } catch (const RecordingError& error) {
          EXPECT_THAT(error.what(), HasSubstr("line 2000002: more than the limit of 2000000"));
          // Thrown on so that EXPECT_THROW still sees it; swallowing it here would look as if the
          // text had been accepted.
          throw;
        }
      },
      RecordingError);
  // One fewer is a recording.
  text.resize(text.size() - std::string("1 down 36\n").size());
  EXPECT_EQ(parseRecording(text).events.size(), kMaxRecordedEvents);
}

/// A file of the test's own, removed with it.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& text = "") {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/flight-XXXXXX";
    // mkstemp creates the file and writes its unique name over the X's in pattern. The descriptor
    // is not needed after that, since the text is written by path.
    const int fd = mkstemp(pattern.data());
    close(fd);
    path_ = pattern;
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // before the constructor returns.
    std::ofstream(path_, std::ios::binary) << text;
  }
  ~TemporaryFile() { std::filesystem::remove(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Gives the error's message, or "read" when the file was accepted, so a wrong acceptance shows up
// as a plain mismatch in the comparing test. Exceptions of other types pass through.
std::string readError(const std::string& path) {
  try {
    readRecording(path);
  } catch (const RecordingError& error) {
    return error.what();
  }
  return "read";
}

TEST(RecordingFile, ReadsARecording) {
  const TemporaryFile file(recordingWith("12 down 36\n"));
  const Recording read = readRecording(file.path());
  EXPECT_EQ(read.events, std::vector<RecordedEvent>{at(12, Kind::KeyDown, 36)});
  EXPECT_TRUE(read.final.has_value());
}

TEST(RecordingFile, NamesTheFileInWhatIsWrong) {
  const TemporaryFile file(recordingWith("12 pause 36\n"));
  // The parser's message keeps its line number, and the path is put before it.
  EXPECT_EQ(readError(file.path()), file.path() + ": line 2: a pause event has the code 0, not 36");
  EXPECT_EQ(readError("/nonexistent/flight.tvf"),
            "/nonexistent/flight.tvf: cannot open: No such file or directory");
  EXPECT_EQ(readError("/"), "/: not a regular file");
  // This device never comes to an end, so it has to be refused for its type and not after reading.
  EXPECT_EQ(readError("/dev/zero"), "/dev/zero: not a regular file");
}

TEST(RecordingFile, ANamedPipeIsRefusedWithoutWaiting) {
  // The process id keeps test runs at the same time from meeting at one path; mkfifo fails if the
  // path exists.
  const std::string path =
      std::filesystem::temp_directory_path().string() + "/flight-pipe-" + std::to_string(getpid());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // A plain blocking open of a pipe for reading waits until someone opens it for writing. Nobody
  // does here, so a reader that waited would hang the test.
  EXPECT_EQ(readError(path), path + ": not a regular file");
  std::filesystem::remove(path);
}

TEST(RecordingFile, AFileOverTheLimitIsRefusedUnread) {
  const TemporaryFile file(kHeader);
  // Sparse: no disk is used for the hole.
  std::filesystem::resize_file(file.path(), kMaxRecordingBytes + 1);
  EXPECT_EQ(readError(file.path()), file.path() + ": longer than the limit of " +
                                        std::to_string(kMaxRecordingBytes) + " bytes");
  std::filesystem::resize_file(file.path(), kMaxRecordingBytes);
  EXPECT_THAT(readError(file.path()), StartsWith(file.path() + ": line 2: "));
}

/// A flight with every kind of event, as the fuzzing's seed.
std::string seedRecording() {
  Recording recording;
  recording.events = {
      at(0, Kind::KeyDown, 36),  at(1, Kind::KeyDown, 36), at(2, Kind::KeyUp, 36),
      at(3, Kind::KeyDown, 37),  at(9, Kind::KeyUp, 37),   at(10, Kind::Pause),
      at(10, Kind::KeyDown, 38), at(10, Kind::KeyUp, 38),  at(10, Kind::Resume),
      at(12, Kind::KeyDown, 40), at(20, Kind::KeyUp, 40),  at(25, Kind::KeyDown, 39),
      at(26, Kind::KeyDown, 35), at(27, Kind::KeyUp, 39),  at(30, Kind::Restart),
      at(31, Kind::KeyDown, 36)};
  // There is no final state yet, so lastTick() is the last event's, 31, and the replay ends there.
  // The events must be filled in before this call.
  recording.final = replayWithoutWindow(recording);
  return recordingText(recording);
}

/// One random change of the kinds a damaged or forged file shows.
std::string mutated(std::string text, std::mt19937& random) {
  // Gives an index from 0 to size - 1. Without the check for 0, size - 1 would wrap round to the
  // largest size_t. The 0 returned for an empty text is no valid index, so the cases that index or
  // erase check first; as a position for insert, find or replace it is still valid.
  const auto pick = [&](std::size_t size) {
    return size == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
  };
  // Words of the format and numbers at its edges: 5184000 is the tick limit, 4294967296 is one
  // more than 32 bits hold, and 7fc00000 is refused as not finite.
  const std::string pieces[] = {"0",    "9",     " ",        "\n",         "-",
                                "end",  "pause", "99999999", "4294967296", "7fc00000",
                                "down", "tick",  "ffffffff", "5184000",    "\r"};
  // Draws 0 to 6; the 6 goes to the default case.
  switch (pick(7)) {
    case 0:
      if (!text.empty()) {
        text[pick(text.size())] = static_cast<char>(pick(256));
      }
      break;
    case 1:
      if (!text.empty()) {
        text.erase(pick(text.size()), 1 + pick(8));
      }
      break;
    case 2: text.insert(pick(text.size() + 1), pieces[pick(std::size(pieces))]); break;
    // The new length is at most the old one, so this cuts the text off or leaves it as it was.
    case 3: text.resize(pick(text.size() + 1)); break;
    case 4: {
      // A line copied elsewhere.
      const std::size_t from = text.rfind('\n', pick(text.size()));
      const std::size_t start = from == std::string::npos ? 0 : from + 1;
      const std::size_t end = text.find('\n', start);
      const std::string line =
          text.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
      // When no newline follows the position, find returns npos, and npos + 1 wraps to 0, so the
      // line goes to the front.
      text.insert(text.find('\n', pick(text.size())) + 1, line);
      break;
    }
    case 5: {
      // A digit run grown or changed: ticks and codes out of order or out of range.
      const std::size_t at = text.find_first_of("0123456789", pick(text.size()));
      if (at != std::string::npos) {
        // Inserted before the digit found: 345 put at the start of "12" gives "34512".
        text.insert(at, std::to_string(pick(100000)));
      }
      break;
    }
    // One byte becomes a run of up to 300, enough to push a line over the limit of 200 bytes.
    default: text.replace(pick(text.size()), 1, std::string(1 + pick(300), 'a'));
  }
  return text;
}

TEST(RecordingFuzz, MutatedRecordingsAreRefusedOrReplayed) {
  const std::string seed = seedRecording();
  // A fixed seed makes the engine give the same numbers on each run, so a failure can be repeated.
  std::mt19937 random(20270104);
  int refused = 0, replayed = 0, flightFailed = 0;
  constexpr int kFiles = 5000;
  // A replay of that many ticks is bounded but slow; the fuzzing flies only shorter ones.
  constexpr std::uint64_t kLongestReplayed = 200000;
  for (int i = 0; i < kFiles; ++i) {
    std::string text = seed;
    const int changes = 1 + static_cast<int>(random() % 2);
    for (int c = 0; c < changes; ++c) {
      text = mutated(text, random);
    }
    SCOPED_TRACE(text);
    Recording recording;
    try {
      recording = parseRecording(text);
    } catch (const RecordingError& error) {
      EXPECT_STRNE(error.what(), "");
      // Only a RecordingError counts as a refusal; another exception from the parser leaves the
      // test and fails it.
      ++refused;
      continue;
    }
    EXPECT_LE(recording.lastTick(), kMaxRecordedTicks);
    EXPECT_LE(recording.events.size(), kMaxRecordedEvents);
    // Such a recording has been parsed and checked against the limits, but it counts neither as
    // refused nor as replayed.
    if (recording.lastTick() > kLongestReplayed) {
      continue;
    }
    try {
      const FinalState final = replayWithoutWindow(recording);
      // Only the tick is compared: a change may have altered the events or the recorded final
      // state and still left a valid file.
      EXPECT_EQ(final.ticks, recording.lastTick());
      ++replayed;
    } catch (const std::exception& error) {
      // The recording asks for what the flight cannot do (it stays paused while it goes on).
      EXPECT_STRNE(error.what(), "");
      ++flightFailed;
    }
  }
  // Both outcomes are exercised: most changes break the file, some leave a flight.
  EXPECT_GT(refused, kFiles / 4);
  EXPECT_GT(replayed, 50);
  RecordProperty("refused", refused);
  RecordProperty("replayed", replayed);
  RecordProperty("flight_failed", flightFailed);
}

}  // namespace

}  // namespace tarvolo
