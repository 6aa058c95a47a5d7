// SPDX-License-Identifier: MIT
#include "process/flight_commands.h"

#include "base/error.h"
#include "base/program_line.h"
#include "flight/flight_record.h"
#include "flight/flight_replay.h"
#include "flight/track_plot.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>

namespace tarvolo {

namespace {

/// The shortest text that reads back as `value`, whatever the locale.
template <typename Number>
std::string csvNumber(Number value) {
  // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
  // 32 leave room. to_chars writes no closing zero; the string's end comes from `end.ptr`.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

// Returns 0 only when the replay matches. A difference is a result and goes to `out`, a recording
// without a final state goes to `err`, and both give 1.
int check(const std::string& file, const Recording& recording, std::ostream& out,
          std::ostream& err) {
  if (!recording.final) {
    err << programLine(file + ": no final state: the flight was cut off after tick " +
                       std::to_string(recording.lastTick()) + ", so there is nothing to check");
    return 1;
  }
  const FinalState replayed = replayWithoutWindow(recording);
  if (sameBits(replayed, *recording.final)) {
    out << file << ": the replay ends as recorded, to the bit: " << describeFinalState(replayed)
        << "\n";
    return 0;
  }
  out << file << ": the replay differs from the recording: replayed "
      << describeFinalState(replayed) << "; recorded " << describeFinalState(*recording.final)
      << "\n";
  return 1;
}

// Rows go out while the replay runs, so one that throws midway leaves the earlier rows written.
// The 0 says nothing about the writing: runFlightCommand tests the stream afterwards.
int track(const Recording& recording, std::ostream& out) {
  out << "tick,x,y,z,heading,thrust,speed,climb\n";
  replayWithoutWindow(recording, [&out](std::uint64_t tick, const StepReadings& readings,
                                        const FlightStep&) {
    // The order must match the header's eight columns. A step without a thrust reading leaves its
    // field empty, as in "7,0,0,0,90,,0,0", so speed and climb keep their places.
    out << tick << ',' << csvNumber(readings.position.x) << ',' << csvNumber(readings.position.y)
        << ',' << csvNumber(readings.position.z) << ',' << csvNumber(readings.headingDeg) << ','
        << (readings.thrust ? csvNumber(*readings.thrust) : "") << ',' << csvNumber(readings.speed)
        << ',' << csvNumber(readings.climb) << '\n';
  });
  return 0;
}

int plot(const std::string& file, const std::string& picture, const Recording& recording,
         std::ostream& err) {
  Track track;
  // The whole replay runs before the picture is opened and truncated, so a flight that throws
  // leaves an earlier picture as it was.
  replayWithoutWindow(recording, [&track](std::uint64_t tick, const StepReadings& readings,
                                          const FlightStep&) { track.add(tick, readings); });
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f",
                static_cast<double>(track.ticks()) / kTicksPerSecond);
  const std::string title = file + ": " + std::to_string(track.ticks()) + " ticks, " + seconds +
                            " s at " + csvNumber(kTicksPerSecond) + " ticks a second";
  std::ofstream svg(picture, std::ios::binary | std::ios::trunc);
  svg << trackPicture(track, title);
  // Closing writes out what is still buffered, so the test must come after it. A failed open also
  // ends up there.
  svg.close();
  if (!svg) {
    err << programLine("cannot write the picture '" + picture + "'");
    return 1;
  }
  return 0;
}

}  // namespace

int runFlightCommand(const FlightCommand& command, std::ostream& out, std::ostream& err) {
  int status = 1;
  try {
    // Stays outside the inner try: a RecordingError from reading is printed as it stands, while a
    // failure during the replay gets the file's name in front.
    const Recording recording = readRecording(command.file);
    try {
      switch (command.kind) {
        case FlightCommand::Kind::Check: status = check(command.file, recording, out, err); break;
        case FlightCommand::Kind::Track: status = track(recording, out); break;
        case FlightCommand::Kind::Plot:
          status = plot(command.file, command.picture, recording, err);
          break;
      }
    } catch (const std::exception& failure) {
      // The flight itself failed, or the recording asks for what the step cannot do.
      err << programLine(command.file + ": " + failure.what());
      return 1;
    }
  } catch (const RecordingError& unreadable) {
    err << programLine(unreadable.what());
    return 1;
  }
  // A full disk or closed pipe may show only at the flush. It then outweighs the command's own
  // status, so even a matching check returns 1.
  out << std::flush;
  if (!out) {
    err << programLine("cannot write to standard output");
    return 1;
  }
  return status;
}

}  // namespace tarvolo
