// SPDX-License-Identifier: MIT
#pragma once
// What the command line asks of a program that starts, read once (process/command_line.h)
// and handed whole to the main window. Plain data, so every layer may read it.

#include <optional>
#include <string>

namespace tarvolo {

/// A flight recording read without a window: --check, --track or --plot.
struct FlightCommand {
  enum class Kind { Check, Track, Plot };
  Kind kind = Kind::Check;
  /// The recording.
  std::string file;
  /// --plot's picture (SVG).
  std::string picture;
};

/// The program's options as the command line gave them.
struct ProgramOptions {
  /// --mute: the engine sound starts off.
  bool mute = false;
  /// --no-settings: the defaults, and the settings file neither read nor written.
  bool noSettings = false;
  /// --record FILE: the flight is written to FILE as it goes.
  std::optional<std::string> recordFile;
  /// --replay FILE: the window flies the recorded flight instead of the player.
  std::optional<std::string> replayFile;
  /// --check, --track or --plot: the program reads a recording and ends, with no display.
  std::optional<FlightCommand> flightCommand;
  /// The value of Qt's -platform (or --platform), the last one given: Qt's platform list.
  std::optional<std::string> platform;
  /// The value of Qt's -display (or --display), the last one given: the X display.
  std::optional<std::string> display;
  /// Whether Qt's -style was given (Qt then reads no QT_STYLE_OVERRIDE).
  bool style = false;
};

}  // namespace tarvolo
