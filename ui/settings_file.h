// SPDX-License-Identifier: MIT
#pragma once
// The settings file on disk: read once at start, with a cap on its size, and written whole
// and atomically (QSaveFile), so that a crash or a full disk leaves the old file or the new
// one, never half of one.

#include "ui/settings.h"

#include <functional>
#include <optional>
#include <string>

namespace tarvolo {

/// Settings read from a file, and the text of the one line that says what could not be
/// read; none when all of it could (a missing file reads as the defaults, silently).
struct LoadedSettings {
  Settings settings;
  std::optional<std::string> problem;
};

/// Reads the settings file at `path`. A directory, a device or pipe, a file larger than
/// kMaxSettingsBytes (refused before it is read), one that cannot be opened, and every
/// setting that cannot be read leave the defaults in their place; nothing throws.
LoadedSettings loadSettings(const std::string& path);

/// Writes `settings` to `path` whole, making its directory where it is missing. The text of
/// what failed, none on success; the old file stays as it was on failure.
std::optional<std::string> saveSettings(const std::string& path, const Settings& settings);

/// The settings of one run: read once as it starts, written whole each time the player
/// changes one, never before. Without a path (--no-settings) nothing is read or written.
class SettingsStore {
 public:
  /// Reads `path` when there is one; `say` gets the one line's text for a file that could
  /// not be read, and for the first write that fails.
  SettingsStore(std::optional<std::string> path, std::function<void(const std::string&)> say);

  const Settings& settings() const { return settings_; }
  /// The player changed a setting: the file is written whole when `settings` differ.
  void change(const Settings& settings);

 private:
  std::optional<std::string> path_;
  std::function<void(const std::string&)> say_;
  Settings settings_;
  bool writeFailed_ = false;
};

}  // namespace tarvolo
