// SPDX-License-Identifier: MIT
#pragma once
// The settings that stay between runs (mute, full screen, the window's place, the key and
// pad bindings, the sticks' dead zones and inverted axes) and their file's text: an INI
// file a person can read and edit. Plain C++: ui/settings_file.h reads and writes the file.

#include "input/bindings.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvolo {

/// A rectangle on the desktop, device-independent pixels: a window's client area, or a
/// screen's available area.
struct DesktopRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const DesktopRect&) const = default;
};

/// Everything the program keeps between runs; the defaults are the design's.
struct Settings {
  bool mute = false;
  bool fullScreen = false;
  bool maximized = false;
  /// The window's client area when last normal (neither full screen nor maximised); none
  /// for the design's size, centred.
  std::optional<DesktopRect> window;
  KeyBindings keys = defaultKeyBindings();
  PadSettings pad;
  bool operator==(const Settings& other) const;
};

/// The largest settings file read; a larger one is refused unread.
inline constexpr std::size_t kMaxSettingsBytes = 1 << 20;

/// Settings read from a file's text, and what could not be read (the defaults stand for
/// it): the first few texts, and how many problems there were in all.
struct ParsedSettings {
  Settings settings;
  std::vector<std::string> problems;
  std::size_t problemCount = 0;
};

/// Reads the settings file's text. What is missing, unknown, of the wrong type or out of
/// range keeps its default and adds a problem; nothing throws.
ParsedSettings parseSettings(std::string_view text);
/// The settings file's text for `settings`; parseSettings reads it back to the same.
std::string settingsText(const Settings& settings);

/// The settings file's path: $XDG_CONFIG_HOME/tarvolo/tarvolo.conf, or
/// $HOME/.config/tarvolo/tarvolo.conf where XDG_CONFIG_HOME is unset, empty or relative (as
/// the XDG base directory rules say); none without either. Arguments may be null.
std::optional<std::string> settingsPath(const char* xdgConfigHome, const char* home);

/// The one line's text for what went wrong with the settings file at `path`: the `first`
/// problem, how many more there were of `count`, and that the defaults stand for them.
std::string settingsProblemText(std::string_view path, std::string_view first,
                                std::size_t count = 1);

/// `place` when it lies wholly on one of `screens` (their available areas now), else none.
std::optional<DesktopRect> placeOnScreens(const DesktopRect& place,
                                          std::span<const DesktopRect> screens);

}  // namespace tarvolo
