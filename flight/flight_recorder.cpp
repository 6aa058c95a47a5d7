// SPDX-License-Identifier: MIT
#include "flight/flight_recorder.h"

#include "base/error.h"
#include "base/write_all.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>

namespace tarvolo {

namespace {

std::string systemError() { return std::strerror(errno); }

/// The folder a file lies in, for the fsync that makes its rename durable.
std::string folderOf(const std::string& path) {
  // "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".", so there is a folder to open
  // whatever the form of the path.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// For "last.rec" and process id 41, Replacing writes into "last.rec.41.part"; Directly makes both
// paths the same, and close() then has nothing to rename.
RecordingWriter::RecordingWriter(const std::string& path, Place place)
    : path_(path),
      partPath_(place == Place::Replacing ? path + "." + std::to_string(getpid()) + ".part" : path),
      place_(place) {
  fd_ = open(partPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    throw Error("cannot write the recording '" + partPath_ + "': " + systemError());
  }
  // If the header fails, the constructor throws and the destructor never runs, so write() closes
  // the descriptor itself.
  write(recordingHeaderLine());
}

RecordingWriter::~RecordingWriter() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

// A failure closes the descriptor and sets fd_ to -1, which turns later add, finish and abandon
// calls into no-ops; a part file keeps its own name.
void RecordingWriter::write(const std::string& line) {
  if (!writeAll(fd_, line)) {
    // Read before ::close, which may overwrite errno.
    const std::string why = systemError();
    ::close(fd_);
    fd_ = -1;
    throw Error("cannot write the recording '" + partPath_ + "': " + why);
  }
}

void RecordingWriter::add(const RecordedEvent& event) {
  if (fd_ < 0) {
    return;
  }
  // A reader would refuse what lies past a limit: the recording ends cut off before it.
  if (events_ == kMaxRecordedEvents || event.tick > kMaxRecordedTicks) {
    close();
    return;
  }
  ++events_;
  lastTick_ = event.tick;
  write(recordingEventLine(event));
}

void RecordingWriter::finish(const FinalState& state) {
  if (fd_ < 0) {
    return;
  }
  // The text form does not allow events past the final state's tick, so such a state is left out
  // and the recording ends with its events alone.
  if (state.ticks <= kMaxRecordedTicks && state.ticks >= lastTick_) {
    write(recordingFinalLine(state));
  }
  close();
}

void RecordingWriter::abandon() {
  if (fd_ >= 0) {
    close();
  }
}

void RecordingWriter::close() {
  const int fd = fd_;
  // Cleared first, so that whichever step below throws, the recording counts as ended and the
  // destructor does not close the descriptor again.
  fd_ = -1;
  // The content must be on disk before the rename; otherwise a crash could leave the final name on
  // an incomplete file. A throw here or at the close leaves the earlier file untouched.
  if (fsync(fd) != 0) {
    const std::string why = systemError();
    ::close(fd);
    throw Error("cannot write the recording '" + partPath_ + "': " + why);
  }
  if (::close(fd) != 0) {
    throw Error("cannot write the recording '" + partPath_ + "': " + systemError());
  }
  if (place_ == Place::Replacing) {
    if (std::rename(partPath_.c_str(), path_.c_str()) != 0) {
      throw Error("cannot put the recording in place as '" + path_ + "': " + systemError());
    }
    // The rename is durable once the folder is.
    const int folder = open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      fsync(folder);
      ::close(folder);
    }
  }
}

FlightLog::FlightLog(std::function<void(const std::string&)> problem)
    : problem_(std::move(problem)) {}

void FlightLog::keep(std::unique_ptr<RecordingWriter> writer) {
  entries_.push_back({std::move(writer), true});
}

void FlightLog::keepQuietly(std::unique_ptr<RecordingWriter> writer) {
  entries_.push_back({std::move(writer), false});
}

// Only an Error from a quiet entry is absorbed. The problem is reported before the erase, which
// destroys the writer and yields the next entry, so the loop advances in just one of the two
// branches.
void FlightLog::each(const std::function<void(RecordingWriter&)>& write) {
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    try {
      write(*entry->writer);
      ++entry;
    } catch (const Error& failure) {
      if (entry->required) {
        throw;
      }
      if (problem_) {
        problem_(failure.what());
      }
      entry = entries_.erase(entry);
    }
  }
}

void FlightLog::event(const RecordedEvent& event) {
  each([&event](RecordingWriter& writer) { writer.add(event); });
}

void FlightLog::finish(const FinalState& state) {
  each([&state](RecordingWriter& writer) { writer.finish(state); });
}

void FlightLog::abandon() {
  each([](RecordingWriter& writer) { writer.abandon(); });
}

}  // namespace tarvolo
