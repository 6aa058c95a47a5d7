// SPDX-License-Identifier: MIT
#include "ui/settings_file.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tarvolo {

namespace {

/// A file descriptor, closed when it goes.
class Descriptor {
 public:
  // Takes over the descriptor. A negative one, from a failed open, is allowed: the caller checks
  // get(), and the destructor leaves it alone.
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  // A copy would close the same number twice, and by the second time that number may belong to
  // another open file.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Gives the defaults for every setting, as nothing of the file is used.
LoadedSettings unread(const std::string& path, const std::string& why) {
  return {Settings{}, settingsProblemText(path, why)};
}

}  // namespace

LoadedSettings loadSettings(const std::string& path) {
  // Opened without waiting (a pipe in its place would block) and checked on the open file,
  // so that what is read is what was checked.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) {
    // Kept at once, because later calls, such as those that build the message, may change errno.
    const int error = errno;
    if (error == ENOENT) {
      return {};  // no file yet: the defaults
    }
    return unread(path, std::string("cannot be opened (") + std::strerror(error) + ")");
  }
  struct stat status{};
  if (::fstat(file.get(), &status) != 0) {
    return unread(path, std::string("cannot be read (") + std::strerror(errno) + ")");
  }
  if (S_ISDIR(status.st_mode)) {
    return unread(path, "is a directory");
  }
  if (!S_ISREG(status.st_mode)) {
    return unread(path, "is no regular file");
  }
  // Refuses by the size known now; the file may still grow while it is read, so the length is
  // checked again after the loop.
  if (status.st_size > static_cast<off_t>(kMaxSettingsBytes)) {
    return unread(path, "is larger than " + std::to_string(kMaxSettingsBytes) + " bytes (" +
                            std::to_string(status.st_size) + "); not read");
  }
  // One byte more than is allowed, so that a file of exactly kMaxSettingsBytes passes, while one
  // that grew fills the extra byte and is noticed.
  std::string text(kMaxSettingsBytes + 1, '\0');
  std::size_t length = 0;
  while (length < text.size()) {
    // A read may return fewer bytes than asked for, so the loop goes on until 0 marks the end. An
    // interrupted call is simply repeated.
    const ssize_t got = ::read(file.get(), text.data() + length, text.size() - length);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return unread(path, std::string("cannot be read (") + std::strerror(errno) + ")");
    }
    if (got == 0) {
      break;
    }
    length += static_cast<std::size_t>(got);
  }
  if (length > kMaxSettingsBytes) {
    return unread(path, "grew beyond " + std::to_string(kMaxSettingsBytes) + " bytes; not read");
  }
  text.resize(length);
  ParsedSettings parsed = parseSettings(text);
  LoadedSettings loaded{std::move(parsed.settings), std::nullopt};
  if (parsed.problemCount > 0) {
    loaded.problem = settingsProblemText(path, parsed.problems.front(), parsed.problemCount);
  }
  return loaded;
}

std::optional<std::string> saveSettings(const std::string& path, const Settings& settings) {
  const QString name = QString::fromStdString(path);
  const QString directory = QFileInfo(name).absolutePath();
  // QSaveFile does not make missing directories, so this has to come before the open. mkpath also
  // succeeds when the directory is already there.
  if (!QDir().mkpath(directory)) {
    return "cannot make the directory " + directory.toStdString() + " for " + path;
  }
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly)) {
    return "cannot write " + path + " (" + file.errorString().toStdString() + ")";
  }
  const std::string text = settingsText(settings);
  // The commit, which puts the new file in the old one's place, is reached only after a complete
  // write. On a short write the file object goes away uncommitted and the old file remains.
  if (file.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size()) ||
      !file.commit()) {
    return "cannot write " + path + " (" + file.errorString().toStdString() + ")";
  }
  return std::nullopt;
}

SettingsStore::SettingsStore(std::optional<std::string> path,
                             std::function<void(const std::string&)> say)
    : path_(std::move(path)), say_(std::move(say)) {
  if (!path_) {
    return;
  }
  LoadedSettings loaded = loadSettings(*path_);
  settings_ = std::move(loaded.settings);
  if (loaded.problem && say_) {
    say_(*loaded.problem);
  }
}

void SettingsStore::change(const Settings& settings) {
  if (settings == settings_) {
    return;
  }
  // Taken over before the write, so the change holds for this run even if saving fails.
  settings_ = settings;
  if (!path_) {
    return;
  }
  // The save runs in the initialiser, before writeFailed_ is looked at, so each differing change
  // is still tried; the flag only silences later messages.
  if (const auto failed = saveSettings(*path_, settings_); failed && !writeFailed_) {
    // Said once: the flight goes on, and the next change tries again.
    writeFailed_ = true;
    if (say_) {
      say_(*failed + "; the settings are kept for this run only");
    }
  }
}

}  // namespace tarvolo
