// SPDX-License-Identifier: MIT
#include "flight/flight_record.h"

#include "base/error.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <numbers>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvolo {

namespace {

// Ties an event kind to its word in the file. kindName searches the table by kind when writing and
// parseEvent by name when reading, so one row serves both directions.
struct KindName {
  FlightEvent::Kind kind;
  std::string_view name;
};
constexpr KindName kKindNames[] = {{FlightEvent::Kind::KeyDown, "down"},
                                   {FlightEvent::Kind::KeyUp, "up"},
                                   {FlightEvent::Kind::Pause, "pause"},
                                   {FlightEvent::Kind::Resume, "resume"},
                                   {FlightEvent::Kind::Restart, "restart"}};

std::string_view kindName(FlightEvent::Kind kind) {
  // The search result is dereferenced without a test for the table's end, so a kind needs its row
  // in kKindNames before it can be written.
  return std::ranges::find(kKindNames, kind, &KindName::kind)->name;
}

// Only key events carry a code. The writer puts 0 for the other kinds, and the parser refuses
// anything else there.
bool isKey(FlightEvent::Kind kind) {
  return kind == FlightEvent::Kind::KeyDown || kind == FlightEvent::Kind::KeyUp;
}

// Writes a fixed number of lower-case digits, two to a byte, with leading zeros. The loop takes
// the lowest four bits first and fills the text from its end: the single 1.0 comes out as
// 3f800000. LineReader::bits accepts exactly this form.
template <typename Bits>
std::string hexBits(Bits bits) {
  char text[2 * sizeof(Bits)];
  for (std::size_t i = 0; i < sizeof text; ++i) {
    text[sizeof text - 1 - i] = "0123456789abcdef"[(bits >> (4 * i)) & 0xf];
  }
  return std::string(text, sizeof text);
}

// The bit pattern, unlike a rounded decimal, brings back the identical value, down to the sign of
// a zero.
std::string singleBits(float value) { return hexBits(std::bit_cast<std::uint32_t>(value)); }
std::string doubleBits(double value) { return hexBits(std::bit_cast<std::uint64_t>(value)); }

/// Splits a line at single spaces; an empty word (two spaces, a space at an end) is kept
/// as one, so that it fails as a number or a name.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t space = line.find(' ', start);
    // Without a further space the count is npos - start, which is at least the length of the rest,
    // and substr clips it to the end of the line.
    parts.push_back(line.substr(start, space - start));
    if (space == std::string_view::npos) {
      return parts;
    }
    start = space + 1;
  }
}

/// What the parser is reading, for its messages.
class LineReader {
 public:
  explicit LineReader(std::size_t number) : number_(number) {}

  // Does not return, so the callers go on after it as if the tested condition held.
  [[noreturn]] void fail(const std::string& what) const {
    throw RecordingError("line " + std::to_string(number_) + ": " + what);
  }

  std::uint64_t tick(std::string_view word) const {
    std::uint64_t value = 0;
    // Twenty digits are enough for the largest 64-bit value, 18446744073709551615. A 20-digit word
    // above that passes this test, but from_chars then reports it as out of range.
    const bool digitsOnly = !word.empty() && word.size() <= 20 &&
                            std::ranges::all_of(word, [](char c) { return c >= '0' && c <= '9'; });
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (!digitsOnly || error != std::errc{} || end != word.data() + word.size()) {
      fail("'" + std::string(word) + "' is not a tick (a whole number from 0)");
    }
    if (value > kMaxRecordedTicks) {
      fail("tick " + std::string(word) + " is past the limit of " +
           std::to_string(kMaxRecordedTicks) + " ticks");
    }
    return value;
  }

  std::int16_t keyCode(std::string_view word) const {
    // Read into an int, so that 40000 arrives whole and fails the range test instead of wrapping
    // in the narrowing to 16 bits.
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Six characters hold the longest code, -32768. Comparing end with the word's end refuses
    // trailing characters, as in 37x.
    if (word.empty() || word.size() > 6 || error != std::errc{} ||
        end != word.data() + word.size() || value < INT16_MIN || value > INT16_MAX) {
      fail("'" + std::string(word) + "' is not a key code (-32768 to 32767)");
    }
    return static_cast<std::int16_t>(value);
  }

  template <typename Bits>
  Bits bits(std::string_view word) const {
    Bits value = 0;
    // The exact length and lower case leave one spelling for each value, the one hexBits writes.
    const bool lowerHex = word.size() == 2 * sizeof(Bits) && std::ranges::all_of(word, [](char c) {
                            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                          });
    if (!lowerHex) {
      fail("'" + std::string(word) + "' is not the bit pattern of a " +
           (sizeof(Bits) == 4 ? "single (8 hex digits)" : "double (16 hex digits)"));
    }
    // The result needs no check: the word is known to be hex digits, and their number just fills
    // Bits.
    std::from_chars(word.data(), word.data() + word.size(), value, 16);
    return value;
  }

  float single(std::string_view word) const {
    const float value = std::bit_cast<float>(bits<std::uint32_t>(word));
    // A well-formed pattern can still be an infinity or not a number: 7f800000 is infinity and is
    // refused here.
    if (!std::isfinite(value)) {
      fail("'" + std::string(word) + "' is not a finite number");
    }
    return value;
  }

  double number(std::string_view word) const {
    const double value = std::bit_cast<double>(bits<std::uint64_t>(word));
    if (!std::isfinite(value)) {
      fail("'" + std::string(word) + "' is not a finite number");
    }
    return value;
  }

  void expect(std::string_view word, std::string_view name) const {
    if (word != name) {
      fail("'" + std::string(word) + "' where '" + std::string(name) + "' belongs");
    }
  }

 private:
  std::size_t number_;
};

// "end tick T position X Y Z axes XX XY XZ YX YY YZ ZX ZY ZZ thrust H yaw W"
constexpr std::size_t kFinalWords = 21;

FinalState parseFinal(const LineReader& reader, const std::vector<std::string_view>& parts) {
  // The count is checked before anything else, because the fixed indices below reach up to
  // parts[20].
  if (parts.size() != kFinalWords) {
    reader.fail("the final state has " + std::to_string(parts.size()) + " words, not " +
                std::to_string(kFinalWords));
  }
  FinalState state;
  reader.expect(parts[1], "tick");
  state.ticks = reader.tick(parts[2]);
  reader.expect(parts[3], "position");
  state.position = {reader.single(parts[4]), reader.single(parts[5]), reader.single(parts[6])};
  reader.expect(parts[7], "axes");
  for (std::size_t axis = 0; axis < 3; ++axis) {
    for (std::size_t i = 0; i < 3; ++i) {
      // Nine words from index 8 on, three to an axis: axis 2 with i 1 is word 8 + 6 + 1 = 15, the
      // ZY of the layout above.
      state.axes[axis][static_cast<int>(i)] = reader.single(parts[8 + 3 * axis + i]);
    }
  }
  reader.expect(parts[17], "thrust");
  // An unset thrust has a word of its own and is not read as 0, since sameBits tells the two
  // apart.
  if (parts[18] != "unset") {
    state.thrust = reader.number(parts[18]);
  }
  reader.expect(parts[19], "yaw");
  state.yawRate = reader.single(parts[20]);
  return state;
}

RecordedEvent parseEvent(const LineReader& reader, const std::vector<std::string_view>& parts) {
  if (parts.size() != 3) {
    reader.fail("an event has 3 words (tick, kind, code), not " + std::to_string(parts.size()));
  }
  RecordedEvent event;
  event.tick = reader.tick(parts[0]);
  const auto kind = std::ranges::find(kKindNames, parts[1], &KindName::name);
  if (kind == std::end(kKindNames)) {
    reader.fail("'" + std::string(parts[1]) +
                "' is no kind of event (down, up, pause, resume, restart)");
  }
  event.event.kind = kind->kind;
  event.event.keyCode = reader.keyCode(parts[2]);
  // recordingEventLine writes 0 for these kinds whatever their code, so another number here could
  // not come from it and would be lost on writing the recording again.
  if (!isKey(kind->kind) && event.event.keyCode != 0) {
    reader.fail("a " + std::string(kind->name) + " event has the code 0, not " +
                std::string(parts[2]));
  }
  return event;
}

// Both the writer and checkHeader take the first line from here, so the two agree on it.
std::string headerText() {
  return std::string(kRecordingMagic) + " " + std::to_string(kRecordingVersion);
}

void checkHeader(std::string_view line) {
  if (line == headerText()) {
    return;
  }
  // The space belongs to the prefix: a first word that merely begins with the magic is reported as
  // a foreign file, not as another version.
  const std::string magic = std::string(kRecordingMagic) + " ";
  if (line.starts_with(magic)) {
    // At most 20 bytes of the rest are quoted, which keeps the message short when the line is
    // long.
    throw RecordingError("line 1: a recording of version '" +
                         std::string(line.substr(magic.size(), 20)) +
                         "'; this program reads version " + std::to_string(kRecordingVersion));
  }
  throw RecordingError("not a Tarvolo flight recording (its first line is not '" + headerText() +
                       "')");
}

}  // namespace

// Compares bit patterns instead of using ==, which would take 0 and -0 for equal. Two states match
// only if tick, thrust, yaw rate, position and all three axes do.
bool sameBits(const FinalState& a, const FinalState& b) {
  const auto single = [](float x, float y) {
    return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
  };
  bool same = a.ticks == b.ticks && a.thrust.has_value() == b.thrust.has_value() &&
              single(a.yawRate, b.yawRate);
  // By now both thrusts are set or both unset, so testing a's is enough before reading the two.
  if (same && a.thrust) {
    same = std::bit_cast<std::uint64_t>(*a.thrust) == std::bit_cast<std::uint64_t>(*b.thrust);
  }
  for (int i = 0; i < 3; ++i) {
    same = same && single(a.position[i], b.position[i]);
    for (std::size_t axis = 0; axis < 3; ++axis) {
      same = same && single(a.axes[axis][i], b.axes[axis][i]);
    }
  }
  return same;
}

FinalState finalStateOf(const AircraftState& state, const scene::Frame& camera,
                        std::uint64_t ticks) {
  FinalState final;
  final.ticks = ticks;
  // Taken from the camera, not from state.position: that field holds what readPosition read at the
  // top of a tick, before the flight model moved the camera.
  final.position = camera.GetPosition(nullptr);
  for (std::size_t axis = 0; axis < 3; ++axis) {
    final.axes[axis] = scene::Vector3(camera.parentFromLocal()[static_cast<int>(axis)]);
  }
  final.thrust = state.thrust;
  final.yawRate = state.yawRate;
  return final;
}

std::uint64_t Recording::lastTick() const {
  // The parser ensures that the final state's tick is not before the last event's. Without a final
  // state the recording reaches only as far as its last event.
  if (final) {
    return final->ticks;
  }
  return events.empty() ? 0 : events.back().tick;
}

// Goes through the text line by line: the header, then events in tick order, then at most one
// final state. A text that stops after a whole line without a final state is accepted and leaves
// final unset, which replayVerdict reports as cut off.
Recording parseRecording(std::string_view text) {
  if (text.empty()) {
    throw RecordingError("empty: not a Tarvolo flight recording");
  }
  if (text.size() > kMaxRecordingBytes) {
    throw RecordingError("longer than the limit of " + std::to_string(kMaxRecordingBytes) +
                         " bytes");
  }
  Recording recording;
  std::size_t start = 0;
  // After the last newline start equals the text's size, so a proper ending does not count as one
  // more, empty line.
  for (std::size_t number = 1; start < text.size(); ++number) {
    const LineReader reader(number);
    const std::size_t newline = text.find('\n', start);
    const std::size_t length = (newline == std::string_view::npos ? text.size() : newline) - start;
    // Another program's file is named as such, however long its first line.
    if (number == 1) {
      checkHeader(text.substr(start, std::min(length, kMaxRecordingLineBytes)));
    }
    // Comes before the line is split, so the limit also bounds the number of words.
    if (length > kMaxRecordingLineBytes) {
      reader.fail("longer than the limit of " + std::to_string(kMaxRecordingLineBytes) + " bytes");
    }
    const std::string_view line = text.substr(start, length);
    // An unfinished last line is refused even if it would parse: "1200 down 37" cut by one
    // character reads as a valid event with code 3.
    if (newline == std::string_view::npos) {
      reader.fail("cut off (no end of line): the file is truncated");
    }
    start = newline + 1;
    if (number == 1) {
      continue;
    }
    // Reached only when another line follows the final state; even an empty one is an error.
    if (recording.final) {
      reader.fail("text after the final state");
    }
    // words returns at least one entry, for an empty line an empty word, so front() has something
    // to read.
    const std::vector<std::string_view> parts = words(line);
    if (parts.front() == "end") {
      recording.final = parseFinal(reader, parts);
      // Equal ticks pass: an event may fall on the final tick itself.
      if (!recording.events.empty() && recording.events.back().tick > recording.final->ticks) {
        reader.fail("the final state's tick " + std::to_string(recording.final->ticks) +
                    " is before the last event's, " + std::to_string(recording.events.back().tick));
      }
      continue;
    }
    if (recording.events.size() == kMaxRecordedEvents) {
      reader.fail("more than the limit of " + std::to_string(kMaxRecordedEvents) + " events");
    }
    const RecordedEvent event = parseEvent(reader, parts);
    // Events may share a tick and then keep the order of their lines; only a step backwards is
    // refused.
    if (!recording.events.empty() && event.tick < recording.events.back().tick) {
      reader.fail("tick " + std::to_string(event.tick) + " goes back from tick " +
                  std::to_string(recording.events.back().tick));
    }
    recording.events.push_back(event);
  }
  return recording;
}

// Opens, checks and reads the file, then hands its text to parseRecording. Failures from each
// stage leave as a RecordingError that begins with the path.
Recording readRecording(const std::string& path) {
  const auto failure = [&path](const std::string& what) {
    return RecordingError(path + ": " + what);
  };
  // Not blocking on open: a named pipe with no writer would wait for ever.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    throw failure(std::string("cannot open: ") + std::strerror(errno));
  }
  // Closes the descriptor on every way out, the throws included. It is set up only after open has
  // succeeded, so it never holds a negative descriptor.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat status{};
  // Asks the open descriptor, not the path, so the checks concern the very file that is read, even
  // if the path is replaced meanwhile.
  if (fstat(fd, &status) != 0) {
    throw failure(std::string("cannot read: ") + std::strerror(errno));
  }
  // Opening a directory or a pipe for reading can succeed, so the kind of file is checked here,
  // before st_size is used as a length.
  if (!S_ISREG(status.st_mode)) {
    throw failure("not a regular file");
  }
  if (static_cast<std::uint64_t>(status.st_size) > kMaxRecordingBytes) {
    throw failure("longer than the limit of " + std::to_string(kMaxRecordingBytes) + " bytes");
  }
  // One byte past the limit tells a file that grew since fstat.
  std::string text(static_cast<std::size_t>(status.st_size) + 1, '\0');
  std::size_t filled = 0;
  while (filled < text.size()) {
    const ssize_t got = read(fd, text.data() + filled, text.size() - filled);
    // A signal interrupted the read before any byte came; the same read is tried again.
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      throw failure(std::string("cannot read: ") + std::strerror(errno));
    }
    if (got == 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
    if (filled > kMaxRecordingBytes) {
      throw failure("longer than the limit of " + std::to_string(kMaxRecordingBytes) + " bytes");
    }
    // Full before the end of the file means that it grew. A file that stays at 100 bytes has a
    // buffer of 101, so the read after the 100th byte returns 0 and nothing is resized. Growth
    // stops at one byte past the limit, where the test above throws.
    if (filled == text.size()) {
      text.resize(std::min(text.size() * 2, kMaxRecordingBytes + 1));
    }
  }
  // Drops the unused zero bytes, which the parser would otherwise take for an unfinished line.
  text.resize(filled);
  try {
    return parseRecording(text);
  } catch (const RecordingError& error) {
    throw failure(error.what());
  }
}

std::string recordingHeaderLine() { return headerText() + "\n"; }

std::string recordingEventLine(const RecordedEvent& event) {
  // The three words stand in the order parseEvent reads them, such as "120 down 37".
  return std::to_string(event.tick) + " " + std::string(kindName(event.event.kind)) + " " +
         std::to_string(isKey(event.event.kind) ? event.event.keyCode : 0) + "\n";
}

// Words and order must stay in step with parseFinal, which finds each value by its index.
std::string recordingFinalLine(const FinalState& state) {
  std::string line = "end tick " + std::to_string(state.ticks) + " position";
  for (int i = 0; i < 3; ++i) {
    line += " " + singleBits(state.position[i]);
  }
  line += " axes";
  for (const scene::Vector3& axis : state.axes) {
    for (int i = 0; i < 3; ++i) {
      line += " " + singleBits(axis[i]);
    }
  }
  // The thrust is a double and takes 16 digits; the singles around it take 8 each.
  line += " thrust " + (state.thrust ? doubleBits(*state.thrust) : std::string("unset"));
  line += " yaw " + singleBits(state.yawRate) + "\n";
  return line;
}

std::string recordingText(const Recording& recording) {
  std::string text = recordingHeaderLine();
  for (const RecordedEvent& event : recording.events) {
    text += recordingEventLine(event);
  }
  // Without a final state the text just ends after the last event, and parseRecording reads it
  // back the same way.
  if (recording.final) {
    text += recordingFinalLine(*recording.final);
  }
  return text;
}

std::string describeFinalState(const FinalState& state) {
  const scene::Vector3& forward = state.axes[2];
  // The angle of the forward axis over the ground: 0 along +z, 90 along +x. atan2 gives -90 for
  // -x, which becomes 270 below.
  double heading = std::atan2(static_cast<double>(forward.x), static_cast<double>(forward.z)) *
                   180 / std::numbers::pi;
  if (heading < 0) {
    heading += 360;
  }
  return "tick " + std::to_string(state.ticks) + ", x " + errorNumberText(state.position.x) +
         " y " + errorNumberText(state.position.y) + " z " + errorNumberText(state.position.z) +
         ", heading " + errorNumberText(static_cast<float>(heading)) + " degrees, thrust " +
         (state.thrust ? errorNumberText(*state.thrust) : std::string("unset")) + ", yaw rate " +
         errorNumberText(state.yawRate);
}

std::string replayVerdict(const std::string& file, const FinalState& replayed,
                          const std::optional<FinalState>& recorded) {
  if (!recorded) {
    return file +
           ": the replay ends where the recording was cut off: " + describeFinalState(replayed) +
           "; it has no final state to compare";
  }
  // The verdict rests on the bits, not on the printed text. The description leaves out bank and
  // pitch, so a difference in bank alone counts as a difference without showing in the two
  // descriptions.
  if (sameBits(replayed, *recorded)) {
    return file + ": the replay ends as recorded, to the bit: " + describeFinalState(replayed);
  }
  return file + ": the replay differs from the recording: replayed " +
         describeFinalState(replayed) + "; recorded " + describeFinalState(*recorded);
}

}  // namespace tarvolo
