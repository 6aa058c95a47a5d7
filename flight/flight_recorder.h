// SPDX-License-Identifier: MIT
#pragma once
// A recording written to its file as the flight goes: each line reaches the file with a
// write(2) of its own as soon as it is made, so a program killed in flight leaves every
// event up to then (and no final state).

#include "flight/flight_record.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvolo {

/// Writes one recording to one file.
class RecordingWriter {
 public:
  enum class Place {
    /// Straight into the file, created or emptied (--record).
    Directly,
    /// Into a new file beside it, `path` + "." + the process id + ".part", renamed over
    /// the file when the recording ends (after fsync): the file is replaced whole or not
    /// at all, and a killed program leaves the part file.
    Replacing,
  };

  /// Opens the file and writes the header. Throws Error naming the file.
  RecordingWriter(const std::string& path, Place place);
  RecordingWriter(const RecordingWriter&) = delete;
  RecordingWriter& operator=(const RecordingWriter&) = delete;
  /// Closes the file; a recording that did not end stays as far as it was written.
  ~RecordingWriter();

  /// Writes an event's line. Throws Error naming the file when it cannot be written (the
  /// recording then ends). Does nothing once the recording ended; an event past
  /// kMaxRecordedEvents or kMaxRecordedTicks ends it as abandon does.
  void add(const RecordedEvent& event);
  /// Writes the final state (unless past kMaxRecordedTicks), makes the file durable
  /// (fsync) and, when replacing, renames it over the file. Throws Error naming the file.
  /// Does nothing once the recording ended.
  void finish(const FinalState& state);
  /// Ends a recording without a final state (the flight failed): the events so far are
  /// kept, and when replacing the part file is renamed over the file.
  void abandon();

  /// Whether finish or abandon ended the recording.
  bool ended() const { return fd_ < 0; }
  /// The file the recording ends up in.
  const std::string& path() const { return path_; }
  /// The file it is written into while the flight goes on.
  const std::string& partPath() const { return partPath_; }

 private:
  void write(const std::string& line);
  void close();

  std::string path_;
  std::string partPath_;
  Place place_;
  int fd_ = -1;
  std::size_t events_ = 0;
  std::uint64_t lastTick_ = 0;
};

/// The recordings of one flight: every event goes to each as the step receives it, and the
/// final state when the flight ends.
class FlightLog {
 public:
  /// `problem` hears why a recording kept without asking stopped.
  explicit FlightLog(std::function<void(const std::string&)> problem = {});

  /// A recording the user asked for: when it cannot be written, the call that wrote it
  /// throws Error.
  void keep(std::unique_ptr<RecordingWriter> writer);
  /// A recording kept without asking (the last flight): when it cannot be written, it
  /// stops, `problem` hears why, and the flight goes on.
  void keepQuietly(std::unique_ptr<RecordingWriter> writer);

  void event(const RecordedEvent& event);
  /// The flight ended: the final state goes to each recording, which then ends.
  void finish(const FinalState& state);
  /// The flight failed: each recording ends with the events it has.
  void abandon();

 private:
  struct Entry {
    std::unique_ptr<RecordingWriter> writer;
    bool required;
  };
  void each(const std::function<void(RecordingWriter&)>& write);

  std::function<void(const std::string&)> problem_;
  std::vector<Entry> entries_;
};

}  // namespace tarvolo
