// SPDX-License-Identifier: MIT
#include "process/command_line.h"

#include "base/program_line.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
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
constexpr const char* kInputFromTheWindowSystem =
    "is not supported: input comes from the window system";
constexpr Refused kRefusedQtOptions[] = {
    {"-visual", "is not supported: the windows choose their own visual"},
    {"-plugin", kInputFromTheWindowSystem},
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

/// One of the program's own options: its name, the names of the values it takes (the
/// arguments after it), its line in --help, and what it sets. At most one option that says
/// what becomes of the flight (Kind::Flight) can be given.
struct OwnOption {
  enum class Kind { Setting, Flight };
  Kind what;
  std::string_view name;
  std::string_view values;
  std::string_view help;
  void (*set)(ProgramOptions& options, std::span<const std::string> values);
};

FlightCommand flightCommand(FlightCommand::Kind kind, std::span<const std::string> values) {
  return FlightCommand{kind, values[0], values.size() > 1 ? values[1] : std::string()};
}

using Kind = OwnOption::Kind;

constexpr OwnOption kOwnOptions[] = {
    {Kind::Setting, "--mute", "", "start with the engine sound off",
     [](ProgramOptions& options, std::span<const std::string>) { options.mute = true; }},
    {Kind::Setting, "--no-settings", "", "start with the default settings and keep none",
     [](ProgramOptions& options, std::span<const std::string>) { options.noSettings = true; }},
    {Kind::Flight, "--record", "FILE", "write the flight to FILE as it goes",
     [](ProgramOptions& options, std::span<const std::string> values) {
       options.recordFile = values[0];
     }},
    {Kind::Flight, "--replay", "FILE", "fly the recorded flight in FILE again in the window",
     [](ProgramOptions& options, std::span<const std::string> values) {
       options.replayFile = values[0];
     }},
    {Kind::Flight, "--check", "FILE", "replay FILE without a window: does it end as recorded?",
     [](ProgramOptions& options, std::span<const std::string> values) {
       options.flightCommand = flightCommand(FlightCommand::Kind::Check, values);
     }},
    {Kind::Flight, "--track", "FILE", "print the track of FILE as CSV",
     [](ProgramOptions& options, std::span<const std::string> values) {
       options.flightCommand = flightCommand(FlightCommand::Kind::Track, values);
     }},
    {Kind::Flight, "--plot", "FILE OUT.svg", "draw the track of FILE into the picture OUT.svg",
     [](ProgramOptions& options, std::span<const std::string> values) {
       options.flightCommand = flightCommand(FlightCommand::Kind::Plot, values);
     }},
};

/// How many values an option's value names ask for.
std::size_t valueCount(const OwnOption& option) {
  return option.values.empty()
             ? 0
             : static_cast<std::size_t>(std::ranges::count(option.values, ' ')) + 1;
}

/// A line of --help: the option, and its meaning from the 29th column.
std::string helpLine(const std::string& option, std::string_view meaning) {
  constexpr std::size_t kMeaningColumn = 28;
  std::string line = "  " + option;
  line.resize(std::max(line.size() + 1, kMeaningColumn), ' ');
  return line + std::string(meaning) + "\n";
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
  static const std::string text = [] {
    std::string lines =
        "Usage: tarvolo [OPTION]...\n"
        "Fly a small aircraft over an airfield, seen from the cockpit.\n"
        "\n" +
        helpLine("-h, --help", "show this help and exit") +
        helpLine("-v, --version", "show the version and exit");
    for (const OwnOption& option : kOwnOptions) {
      const std::string values = option.values.empty() ? "" : " " + std::string(option.values);
      lines += helpLine("    " + std::string(option.name) + values, option.help);
    }
    return lines +
           "\n"
           "Qt's own options work too, among them -platform NAME (xcb or wayland),\n"
           "-display NAME (the X display) and -reverse.\n"
           "\n"
           "Keys: Home and End set the thrust; Left and Right bank and turn; Up and Down\n"
           "lower and raise the nose; F11 fills the screen; M turns the engine sound off\n"
           "and on; P or Pause pauses and goes on; R restarts at the runway; Ctrl+Q quits.\n"
           "A gamepad or joystick flies as the keys do. The ? menu has the flying\n"
           "instructions; Escape closes them.\n"
           "\n"
           "F2 or the Controls menu sets which key and which pad button does what; the\n"
           "settings are kept in $XDG_CONFIG_HOME/tarvolo/tarvolo.conf (~/.config/...).\n"
           "Every flight in the window is kept as the last flight, in\n"
           "$XDG_STATE_HOME/tarvolo/last-flight.tvf (~/.local/state by default).\n";
  }();
  return text.c_str();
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
  // The one option given that says what becomes of the flight (--record, --replay ...).
  std::optional<std::string_view> flightOption;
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
    if (const auto own = std::ranges::find(kOwnOptions, argument, &OwnOption::name);
        own != std::end(kOwnOptions)) {
      const std::size_t count = valueCount(*own);
      if (static_cast<std::size_t>(argc - 1 - i) < count) {
        return usageError(err, "option '" + std::string(argument) + "' needs " +
                                   (count == 1 ? "a value" : std::to_string(count) + " values") +
                                   " (" + std::string(own->values) + ")");
      }
      const std::vector<std::string> values(argv + i + 1, argv + i + 1 + count);
      i += static_cast<int>(count);
      if (own->what == Kind::Flight && flightOption) {
        return usageError(err, "options '" + std::string(*flightOption) + "' and '" +
                                   std::string(argument) + "' cannot go together");
      }
      if (own->what == Kind::Flight) {
        flightOption = own->name;
      }
      own->set(read, values);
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
      read.style = read.style || option.substr(0, equals) == "-style";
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
      if (option == "-style") {
        read.style = true;
      } else if (option == "-platform") {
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

QtVariables processQtVariables() {
  const auto variable = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  };
  return {variable("QT_STYLE_OVERRIDE"), variable("QT_QPA_GENERIC_PLUGINS")};
}

std::optional<int> qtVariablesStatus(const QtVariables& variables, const ProgramOptions& options,
                                     std::ostream& err,
                                     const std::function<std::vector<std::string>()>& styles) {
  // Qt loads the plugins the variable lists, comma-separated, as it loads -plugin's.
  if (variables.genericPlugins && !variables.genericPlugins->empty()) {
    err << programLine("QT_QPA_GENERIC_PLUGINS (\"" + *variables.genericPlugins + "\") " +
                       kInputFromTheWindowSystem);
    return kUsageStatus;
  }
  // Qt takes the variable's style only without -style, and an empty one not at all.
  if (!options.style && variables.styleOverride && !variables.styleOverride->empty()) {
    if (const auto bad = badValue("-style", *variables.styleOverride, styles)) {
      err << programLine("QT_STYLE_OVERRIDE: " + *bad);
      return kUsageStatus;
    }
  }
  return std::nullopt;
}

}  // namespace tarvolo
