// SPDX-License-Identifier: MIT
#include "process/display_check.h"

#include "base/read_number.h"

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ranges>
#include <string_view>

namespace tarvolo {

namespace {

// The platform Debian's Qt loads when nothing else names one.
constexpr const char* kDefaultPlatform = "xcb";
// The Wayland display a client connects to when WAYLAND_DISPLAY is not set.
constexpr const char* kDefaultWaylandDisplay = "wayland-0";
// Outside these scales no window shows: below, the start-up box is a pixel or less; above,
// the main window is wider than X's 16-bit sizes allow (and far beyond 100 Qt's sizes
// overflow).
constexpr double kSmallestScaleFactor = 0.01;
constexpr double kLargestScaleFactor = 100;
// Qt paints widgets on 15-, 16- and 24-bit screens; on an 8-bit one every painter fails.
constexpr int kFewestBitsPerPixel = 15;

std::vector<std::string> splitList(const std::string& list) {
  std::vector<std::string> names;
  for (const auto entry : std::views::split(list, ';')) {
    std::string_view name(entry.begin(), entry.end());
    name = name.substr(0, name.find(':'));  // "vnc:size=800x600" is the platform "vnc"
    if (!name.empty()) {
      names.emplace_back(name);
    }
  }
  return names;
}

bool isSet(const std::optional<std::string>& value) { return value && !value->empty(); }

/// True when `part` (lower case) occurs in `value`, whatever the case there.
bool contains(const std::optional<std::string>& value, std::string_view part) {
  if (!value) {
    return false;
  }
  const auto lower = [](unsigned char c) { return std::tolower(c); };
  return !std::ranges::search(*value, part, {}, lower, lower).empty();
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The X connection that proved the display can be reached, kept until Qt has its own.
xcb_connection_t* probedX = nullptr;

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

std::vector<std::string> platformCandidates(const DisplaySettings& settings) {
  if (settings.platformArgument) {
    return splitList(*settings.platformArgument);
  }
  if (isSet(settings.qpaPlatform)) {
    return splitList(*settings.qpaPlatform);
  }
  std::vector<std::string> names;
  // Qt follows a Wayland session's type, except on GNOME, where it stays with X.
  if (settings.sessionType == "wayland" && !contains(settings.currentDesktop, "gnome") &&
      !contains(settings.sessionDesktop, "gnome")) {
    names.emplace_back("wayland");
  }
  names.emplace_back(kDefaultPlatform);
  return names;
}

std::optional<std::string> scaleFactorProblem(const std::optional<std::string>& scaleFactor) {
  if (!isSet(scaleFactor)) {
    return std::nullopt;  // Qt takes an empty value as none
  }
  // Qt reads the number as QString::toDouble does: spaces around it and a plus sign allowed.
  std::string_view text = *scaleFactor;
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && space(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && space(text.back())) {
    text.remove_suffix(1);
  }
  if (text.starts_with('+')) {
    text.remove_prefix(1);
  }
  if (readNumber(text, kSmallestScaleFactor, kLargestScaleFactor)) {
    return std::nullopt;
  }
  return "QT_SCALE_FACTOR " + quoted(*scaleFactor) +
         " is no scale the windows can be shown at (a number from 0.01 to 100)";
}

std::optional<std::string> displayProblem(const DisplaySettings& settings,
                                          const DisplayProbe& probe) {
  if (auto problem = scaleFactorProblem(settings.scaleFactor)) {
    return problem;
  }
  const std::vector<std::string> names = platformCandidates(settings);
  std::string failures;
  for (const std::string& name : names) {
    std::string failure;
    if (name == "xcb") {
      const std::optional<std::string>& display =
          settings.displayArgument ? settings.displayArgument : settings.display;
      if (settings.displayArgument && settings.displayArgument->empty()) {
        failure = "cannot open a display (the display name given by -display is empty)";
      } else if (!isSet(display)) {
        failure = "cannot open a display (DISPLAY is not set)";
      } else if (!probe.canOpenX(*display)) {
        failure = "cannot open the X display " + quoted(*display);
      }
    } else if (name.rfind("wayland", 0) == 0) {
      const std::optional<std::string> display =
          isSet(settings.waylandDisplay) ? settings.waylandDisplay : std::nullopt;
      const std::string shown = quoted(display.value_or(kDefaultWaylandDisplay));
      // A socket name is looked for in XDG_RUNTIME_DIR; without it the Wayland library
      // would print a complaint of its own.
      if (!isSet(settings.runtimeDirectory) && shown[1] != '/') {
        failure = "cannot open the Wayland display " + shown + " (XDG_RUNTIME_DIR is not set)";
      } else if (!probe.canOpenWayland(display)) {
        failure = "cannot open the Wayland display " + shown;
      }
    } else {
      // Qt loads such a platform as it finds it, so the ones after it never count.
      const char* source = settings.platformArgument ? "-platform" : "QT_QPA_PLATFORM";
      return "the Qt platform " + quoted(name) + " (" + source +
             ") cannot show a window to a person; only xcb and wayland can";
    }
    if (failure.empty()) {
      return std::nullopt;
    }
    failures += (failures.empty() ? "" : "; ") + failure;
  }
  if (failures.empty()) {
    return std::string("no Qt platform is named (") +
           (settings.platformArgument ? "-platform" : "QT_QPA_PLATFORM") + " lists none)";
  }
  return failures;
}

std::optional<std::string> screenDepthProblem(int bitsPerPixel) {
  if (bitsPerPixel >= kFewestBitsPerPixel) {
    return std::nullopt;
  }
  return "the screen shows " + std::to_string(bitsPerPixel) +
         " bits a pixel; the program's windows need " + std::to_string(kFewestBitsPerPixel) +
         " or more";
}

DisplaySettings processDisplaySettings(const std::optional<std::string>& platformArgument,
                                       const std::optional<std::string>& displayArgument) {
  DisplaySettings settings;
  settings.platformArgument = platformArgument;
  settings.displayArgument = displayArgument;
  settings.qpaPlatform = environment("QT_QPA_PLATFORM");
  settings.display = environment("DISPLAY");
  settings.waylandDisplay = environment("WAYLAND_DISPLAY");
  settings.runtimeDirectory = environment("XDG_RUNTIME_DIR");
  settings.sessionType = environment("XDG_SESSION_TYPE");
  settings.currentDesktop = environment("XDG_CURRENT_DESKTOP");
  settings.sessionDesktop = environment("XDG_SESSION_DESKTOP");
  settings.scaleFactor = environment("QT_SCALE_FACTOR");
  return settings;
}

DisplayProbe systemDisplayProbe() {
  DisplayProbe probe;
  probe.canOpenX = [](const std::string& name) {
    xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
    if (xcb_connection_has_error(connection) != 0) {
      xcb_disconnect(connection);
      return false;
    }
    releaseProbedDisplay();
    probedX = connection;
    return true;
  };
  probe.canOpenWayland = [](const std::optional<std::string>& name) {
    wl_display* display = wl_display_connect(name ? name->c_str() : nullptr);
    if (display == nullptr) {
      return false;
    }
    wl_display_disconnect(display);
    return true;
  };
  return probe;
}

void releaseProbedDisplay() {
  if (probedX != nullptr) {
    xcb_disconnect(probedX);
    probedX = nullptr;
  }
}

}  // namespace tarvolo
