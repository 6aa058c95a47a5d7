// SPDX-License-Identifier: MIT
#include "process/command_line.h"

#include "base/program_line.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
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
// Qt's options that the program does not pass on, and why. The X11 platform takes -visual's
// number as the visual of every window without asking whether the server has it (a visual
// it lacks crashes Qt); the program's windows choose their own. -plugin loads input
// plugins for a screen without a window system, which would read the devices a second time.
struct Refused {
  std::string_view option;
  const char* why;
};
constexpr Refused kRefusedQtOptions[] = {
    {"-visual", "is not supported: the windows choose their own visual"},
    {"-plugin", "is not supported: input comes from the window system"},
};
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
  err << programLine(what + " (see tarvolo --help)");
  return kUsageStatus;
}

/// Whether Qt has a style of this name; Qt compares them without case.
bool knownStyle(std::string_view name, const std::vector<std::string>& styles) {
  const auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
  return std::ranges::any_of(styles, [&](const std::string& style) {
    return std::ranges::equal(style, name, {}, lower, lower);
  });
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    text += (text.empty() ? "" : ", ") + name;
  }
  return text;
}

/// Why Qt cannot use `value` of `option` ("-style", "-stylesheet"), as the line's text;
/// nothing when it can. Qt itself would only warn and go on without it.
std::optional<std::string> badValue(std::string_view option, const std::string& value,
                                    const std::function<std::vector<std::string>()>& styles) {
  if (option == "-style") {
    if (const std::vector<std::string> names = styles(); !knownStyle(value, names)) {
      return "no style '" + value + "': Qt has " + joined(names);
    }
  }
  if (option == "-stylesheet") {
    std::error_code error;
    // Qt reads the whole file: a device such as /dev/zero would never end.
    if (!std::filesystem::is_regular_file(value, error) || !std::ifstream(value)) {
      return "cannot read the style sheet '" + value + "'";
    }
  }
  return std::nullopt;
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
         "and on; P or Pause pauses and goes on; R restarts at the runway; Ctrl+Q quits.\n"
         "A gamepad or joystick flies as the keys do. The ? menu has the flying\n"
         "instructions; Escape closes them.\n";
}

const char* versionText() {
  return "tarvolo " TARVOLO_VERSION
         "\n"
         "Copyright (c) 2026 The Tarvolo developers\n"
         "MIT licence: you may use, copy, change and pass on this program under its terms.\n"
         "There is no warranty.\n";
}

std::optional<int> commandLineStatus(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err, ProgramOptions* options,
                                     const std::function<std::vector<std::string>()>& styles) {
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
    if (const auto refused = std::ranges::find(kRefusedQtOptions, option, &Refused::option);
        refused != std::end(kRefusedQtOptions)) {
      return usageError(err, "option '" + std::string(argument) + "' " + refused->why);
    }
    if (listed(kQtFlags, option)) {
      continue;
    }
    if (startsWithOneOf(option)) {
      const std::size_t equals = option.find('=');
      if (const auto bad =
              badValue(option.substr(0, equals), std::string(option.substr(equals + 1)), styles)) {
        return usageError(err, *bad);
      }
      continue;
    }
    if (listed(kQtOptionsWithValue, option)) {
      if (i + 1 == argc) {
        return usageError(err, "option '" + std::string(argument) + "' needs a value");
      }
      const std::string value = argv[++i];
      if (const auto bad = badValue(option, value, styles)) {
        return usageError(err, *bad);
      }
      if (option == "-platform") {
        read.platform = value;
      } else if (option == "-display") {
        read.display = value;
      }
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
    err << programLine("cannot write to standard output");
    return 1;
  }
  return 0;
}

}  // namespace tarvolo
