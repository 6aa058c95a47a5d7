// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

namespace tarvolo {

namespace {

// Qt's own options on Linux, written with one dash; Qt takes two dashes alike. The first
// take the next argument as their value (-platform wayland), the flags none.
constexpr std::string_view kQtOptionsWithValue[] = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle", "-session", "-style", "-stylesheet",
    // Read by the X11 platform (the last three are its short forms of the -qwindow ones).
    "-display", "-name", "-visual", "-geometry", "-title", "-icon"};
constexpr std::string_view kQtFlags[] = {"-reverse", "-widgetcount", "-nograb", "-dograb"};
// Options Qt also takes as "-option=value".
constexpr std::string_view kQtOptionsWithJoinedValue[] = {
    "-style=", "-stylesheet=", "-qmljsdebugger="};

bool listed(std::span<const std::string_view> names, std::string_view name) {
  return std::ranges::find(names, name) != names.end();
}

bool startsWithOneOf(std::string_view argument) {
  return std::ranges::any_of(kQtOptionsWithJoinedValue, [&](std::string_view prefix) {
    return argument.size() > prefix.size() && argument.starts_with(prefix);
  });
}

int usageError(std::ostream& err, const std::string& what) {
  err << "tarvolo: " << what << " (see tarvolo --help)\n";
  return kUsageStatus;
}

}  // namespace

const char* commandLineHelpText() {
  return "Usage: tarvolo [OPTION]...\n"
         "Fly a small aircraft over an airfield, seen from the cockpit.\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "  -v, --version  show the version and exit\n"
         "      --mute     start with the engine sound off\n"
         "\n"
         "Qt's own options work too, among them -platform NAME (xcb or wayland),\n"
         "-display NAME (the X display) and -reverse.\n"
         "\n"
         "Keys: Home and End set the thrust; Left and Right bank and turn; Up and Down\n"
         "lower and raise the nose; F11 fills the screen; M turns the engine sound off\n"
         "and on. A gamepad or joystick flies as the keys do. The ? menu has the flying\n"
         "instructions.\n";
}

const char* versionText() {
  return "tarvolo " TARVOLO_VERSION
         "\n"
         "Copyright (c) 2026 The Tarvolo developers\n"
         "MIT licence: you may use, copy, change and pass on this program under its terms.\n"
         "There is no warranty.\n";
}

std::optional<int> commandLineStatus(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err, ProgramOptions* options) {
  bool help = false;
  bool version = false;
  ProgramOptions read;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-h" || argument == "--help") {
      help = true;
      continue;
    }
    if (argument == "-v" || argument == "--version") {
      version = true;
      continue;
    }
    if (argument == "--mute") {
      read.mute = true;
      continue;
    }
    if (!argument.starts_with('-') || argument == "-" || argument == "--") {
      return usageError(err, "unexpected argument '" + std::string(argument) + "'");
    }
    // Qt reads "--platform" as "-platform".
    const std::string_view option = argument.starts_with("--") ? argument.substr(1) : argument;
    if (listed(kQtFlags, option) || startsWithOneOf(option)) {
      continue;
    }
    if (listed(kQtOptionsWithValue, option)) {
      if (i + 1 == argc) {
        return usageError(err, "option '" + std::string(argument) + "' needs a value");
      }
      ++i;
      continue;
    }
    return usageError(err, "unknown option '" + std::string(argument) + "'");
  }
  if (!help && !version) {
    if (options != nullptr) {
      *options = read;
    }
    return std::nullopt;
  }
  out << (help ? commandLineHelpText() : versionText()) << std::flush;
  if (!out) {
    // A full disk or a closed pipe: the text did not arrive, so this is no success.
    err << "tarvolo: cannot write to standard output\n";
    return 1;
  }
  return 0;
}

}  // namespace tarvolo
