// SPDX-License-Identifier: MIT
#pragma once
// A recorded flight: the events the flight's step received, each with its tick, and the
// state the flight ended in, to the bit. The text form (docs/recording.md) is read back
// with limits, so that a file from elsewhere costs bounded time and memory.

#include "flight/aircraft_state.h"
#include "flight/flight_step.h"
#include "scene/scene.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarvolo {

/// The first line of every recording, before the version.
inline constexpr std::string_view kRecordingMagic = "tarvolo-flight";
/// The version of the text form that this program writes and reads.
inline constexpr int kRecordingVersion = 1;
/// A recording longer than this is refused unread, bytes.
inline constexpr std::size_t kMaxRecordingBytes = std::size_t{64} << 20;
/// A line longer than this, without its newline, is refused, bytes.
inline constexpr std::size_t kMaxRecordingLineBytes = 200;
/// More events than this are refused (about 18 hours of a key repeating 30 times a second).
inline constexpr std::size_t kMaxRecordedEvents = 2'000'000;
/// A flight of more ticks than this is refused (a day at 60 ticks a second); a replay runs
/// at most this many steps. A recording in the window ends when its flight reaches it.
inline constexpr std::uint64_t kMaxRecordedTicks = 60ull * 60 * 60 * 24;

/// One event as the step received it: `tick` is the step's tick count then, so it acts
/// before the step of that tick.
struct RecordedEvent {
  std::uint64_t tick = 0;
  FlightEvent event;
  bool operator==(const RecordedEvent&) const = default;
};

/// What a flight ended in: the step's tick count, the camera's place and axes (scene
/// coordinates), the thrust and the turn rate.
struct FinalState {
  std::uint64_t ticks = 0;
  scene::Vector3 position{};
  /// The camera's own x, y and z axes in the scene's coordinates.
  std::array<scene::Vector3, 3> axes{};
  std::optional<double> thrust;
  /// Radians per tick.
  float yawRate = 0;
};

/// Whether two final states are the same to the bit (-0 differs from +0).
bool sameBits(const FinalState& a, const FinalState& b);

/// The final state of a flight now: `camera` is the aircraft, `ticks` the step's count.
FinalState finalStateOf(const AircraftState& state, const scene::Frame& camera,
                        std::uint64_t ticks);

/// A whole recording.
struct Recording {
  /// In the order received; ticks never go backward.
  std::vector<RecordedEvent> events;
  /// None when the flight did not end (the program was killed while recording): the
  /// events up to then are all there is.
  std::optional<FinalState> final;
  /// The tick the recording reaches: the final state's, else the last event's.
  std::uint64_t lastTick() const;
};

/// Why a recording cannot be read: the message says what is wrong, and where.
class RecordingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Reads a recording from its text. Throws RecordingError ("line 3: ...") when the text is
/// not a recording of this version, is cut off inside a line, breaks a limit above, or
/// has events whose ticks go backward or lie past the final state's.
Recording parseRecording(std::string_view text);

/// Reads the recording in the file at `path`, at most kMaxRecordingBytes of it. Throws
/// RecordingError whose message begins with the path ("FILE: line 3: ...").
Recording readRecording(const std::string& path);

/// The header line, with its newline.
std::string recordingHeaderLine();
/// An event's line, with its newline: "TICK KIND CODE".
std::string recordingEventLine(const RecordedEvent& event);
/// The final state's line, with its newline; every number as the hexadecimal bit pattern
/// of its single or double.
std::string recordingFinalLine(const FinalState& state);
/// The whole text of a recording.
std::string recordingText(const Recording& recording);

/// The final state for a person: tick, position, heading, thrust, turn rate.
std::string describeFinalState(const FinalState& state);

/// Whether a replay of `file` ended as recorded, for a person, on one line (no newline):
/// "FILE: the replay ends as recorded, to the bit: ..." or "FILE: the replay differs from
/// the recording: replayed ...; recorded ...", or, with no recorded state, that the
/// recording was cut off.
std::string replayVerdict(const std::string& file, const FinalState& replayed,
                          const std::optional<FinalState>& recorded);

}  // namespace tarvolo
