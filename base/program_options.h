// SPDX-License-Identifier: MIT
#pragma once
// What the command line asks of a program that starts, read once (process/command_line.h)
// and handed whole to the main window. Plain data, so every layer may read it.

#include <optional>
#include <string>

namespace tarvolo {

/// The program's options as the command line gave them.
struct ProgramOptions {
  /// --mute: the engine sound starts off.
  bool mute = false;
  /// The value of Qt's -platform (or --platform), the last one given: Qt's platform list.
  std::optional<std::string> platform;
  /// The value of Qt's -display (or --display), the last one given: the X display.
  std::optional<std::string> display;
};

}  // namespace tarvolo
