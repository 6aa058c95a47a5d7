// SPDX-License-Identifier: MIT
#include "process/display_check.h"

#include "process/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tarvolo {

namespace {

// The displays a fake window system can reach, and what was tried.
struct FakeDisplays {
  // Display names the X probe answers yes to; every other name counts as unreachable.
  std::set<std::string> x;
  std::set<std::string> wayland;  // "" is the default display
  // Each probe call adds an entry before its answer is known, so failed attempts show up too, in
  // the order they were made.
  std::vector<std::string> tried;

  // Both lambdas hold this pointer, so the fake must stay alive and in place for as long as the
  // returned probe is used.
  DisplayProbe probe() {
    return DisplayProbe{[this](const std::string& name) {
                          tried.push_back("x " + name);
                          return x.count(name) > 0;
                        },
                        [this](const std::optional<std::string>& name) {
                          // An absent name and an empty one are logged and looked up alike, as "".
                          // The entry for the default display is therefore "wayland " with a
                          // trailing space.
                          tried.push_back("wayland " + name.value_or(""));
                          return wayland.count(name.value_or("")) > 0;
                        }};
  }
};

// One row of the table. The rows are filled by position, and x and wayland have the same type, so
// swapping the two sets would compile and quietly change what a case means.
struct Case {
  const char* name;
  DisplaySettings settings;
  std::set<std::string> x;
  std::set<std::string> wayland;
  // The whole text expected, or nullopt when a display could be opened.
  std::optional<std::string> problem;
  // Compared as a whole, so an extra attempt or a changed order fails the case. Empty means that
  // the answer was reached without asking for a display.
  std::vector<std::string> tried;
};

// Sets DISPLAY alone and leaves the other settings at their defaults, so that a case states only
// what it is about.
DisplaySettings withX(const char* display) {
  DisplaySettings s;
  s.display = display;
  return s;
}

// The adjacent literals join into one sentence, the same one the platform loop in cases() builds
// for "offscreen".
const std::string kOffscreenRefused =
    "the Qt platform \"offscreen\" (QT_QPA_PLATFORM) cannot show a window to a person; only xcb "
    "and "
    "wayland can";

// Several settings are copies of earlier ones with a field changed, so an edit to wayland,
// noRuntime, fallback or session also reaches the cases derived from it.
std::vector<Case> cases() {
  std::vector<Case> c;
  c.push_back({"no DISPLAY", {}, {}, {}, "cannot open a display (DISPLAY is not set)", {}});
  // Display :0 is reachable and the expected list is still empty: the empty name must be turned
  // down before the probe sees it.
  DisplaySettings emptyDisplay = withX("");
  c.push_back({"an empty DISPLAY is not set",
               emptyDisplay,
               {":0"},
               {},
               "cannot open a display (DISPLAY is not set)",
               {}});
  c.push_back({"a reachable X display", withX(":3"), {":3"}, {}, std::nullopt, {"x :3"}});
  c.push_back({"a dead X display is named",
               withX(":99"),
               {":3"},
               {},
               "cannot open the X display \":99\"",
               {"x :99"}});
  // DISPLAY names a dead display and the argument a live one, so success with the single attempt
  // ":3" can only come from the argument.
  DisplaySettings displayArgument = withX(":99");
  displayArgument.displayArgument = ":3";
  c.push_back({"-display wins over DISPLAY", displayArgument, {":3"}, {}, std::nullopt, {"x :3"}});
  // Unlike an empty DISPLAY, an empty argument does not count as absent: the reachable :3 in
  // DISPLAY must not be used in its place.
  DisplaySettings emptyArgument = withX(":3");
  emptyArgument.displayArgument = "";
  c.push_back({"an empty -display is named as such, DISPLAY set",
               emptyArgument,
               {":3"},
               {},
               "cannot open a display (the display name given by -display is empty)",
               {}});
  DisplaySettings emptyArgumentAlone;
  emptyArgumentAlone.displayArgument = "";
  c.push_back({"an empty -display is named as such, DISPLAY unset",
               emptyArgumentAlone,
               {":3"},
               {},
               "cannot open a display (the display name given by -display is empty)",
               {}});
  // The display would open, so the empty list of attempts shows that the scale factor is judged
  // first.
  DisplaySettings scaled = withX(":3");
  scaled.scaleFactor = "0";
  c.push_back({"a scale factor that shows nothing comes before the display",
               scaled,
               {":3"},
               {},
               "QT_SCALE_FACTOR \"0\" is no scale the windows can be shown at (a number from 0.01 "
               "to 100)",
               {}});

  // DISPLAY is reachable in each of these cases, so the refusal rests on the platform name alone
  // and comes before any attempt.
  for (const char* platform : {"offscreen", "minimal", "vnc:size=800x600", "eglfs", "linuxfb"}) {
    DisplaySettings s = withX(":3");
    s.qpaPlatform = platform;
    // The message names the platform without its options: "vnc:size=800x600" has its colon at
    // index 3 and gives "vnc". Without a colon find returns npos, and substr then takes the whole
    // name.
    const std::string bare = std::string(platform).substr(0, std::string(platform).find(':'));
    c.push_back(
        {platform,
         s,
         {":3"},
         {},
         "the Qt platform \"" + bare +
             "\" (QT_QPA_PLATFORM) cannot show a window to a person; only xcb and wayland can",
         {}});
  }
  // The environment asks for xcb, which would work here. The refusal must also name -platform as
  // its source, not QT_QPA_PLATFORM.
  DisplaySettings argument = withX(":3");
  argument.platformArgument = "offscreen";
  argument.qpaPlatform = "xcb";
  c.push_back(
      {"-platform wins over QT_QPA_PLATFORM",
       argument,
       {":3"},
       {},
       "the Qt platform \"offscreen\" (-platform) cannot show a window to a person; only xcb "
       "and wayland can",
       {}});
  DisplaySettings xcbOption = withX(":3");
  xcbOption.qpaPlatform = "xcb:nograb";
  c.push_back(
      {"platform options are not part of the name", xcbOption, {":3"}, {}, std::nullopt, {"x :3"}});

  // This base case has a runtime directory but no Wayland display name, so the probe is asked for
  // the default display.
  DisplaySettings wayland;
  wayland.qpaPlatform = "wayland";
  wayland.runtimeDirectory = "/run/user/1000";
  c.push_back(
      {"a reachable default Wayland display", wayland, {}, {""}, std::nullopt, {"wayland "}});
  // The message fills in "wayland-0" for the reader, while the probe still gets no name, as the
  // bare "wayland " entry shows.
  c.push_back({"an unreachable default Wayland display",
               wayland,
               {},
               {},
               "cannot open the Wayland display \"wayland-0\"",
               {"wayland "}});
  // The copy keeps the runtime directory, which a relative socket name such as wayland-7 needs.
  DisplaySettings named = wayland;
  named.waylandDisplay = "wayland-7";
  named.qpaPlatform = "wayland-egl";
  c.push_back({"wayland-egl on a named display",
               named,
               {},
               {"wayland-7"},
               std::nullopt,
               {"wayland wayland-7"}});
  // The default display is marked reachable, yet nothing may be tried: without the runtime
  // directory a relative name is refused beforehand.
  DisplaySettings noRuntime;
  noRuntime.qpaPlatform = "wayland";
  c.push_back({"a Wayland socket name without XDG_RUNTIME_DIR",
               noRuntime,
               {},
               {""},
               "cannot open the Wayland display \"wayland-0\" (XDG_RUNTIME_DIR is not set)",
               {}});
  DisplaySettings absolute = noRuntime;
  absolute.waylandDisplay = "/run/user/1000/wayland-0";
  c.push_back({"an absolute Wayland socket path needs no XDG_RUNTIME_DIR",
               absolute,
               {},
               {"/run/user/1000/wayland-0"},
               std::nullopt,
               {"wayland /run/user/1000/wayland-0"}});

  // No Wayland display is reachable, so both entries are tried in list order. Once xcb succeeds,
  // the Wayland failure is no longer reported.
  DisplaySettings fallback = withX(":3");
  fallback.qpaPlatform = "wayland;xcb";
  fallback.runtimeDirectory = "/run/user/1000";
  c.push_back(
      {"a list falls back to xcb", fallback, {":3"}, {}, std::nullopt, {"wayland ", "x :3"}});
  // With both displays dead the two failures are joined by "; " in the order they were tried.
  DisplaySettings neither = fallback;
  neither.display = ":99";
  c.push_back({"a list names every failure",
               neither,
               {":3"},
               {},
               "cannot open the Wayland display \"wayland-0\"; cannot open the X display \":99\"",
               {"wayland ", "x :99"}});
  // The refusal replaces the Wayland failure instead of being added to it, and the reachable X
  // display stays untried because the list does not name xcb.
  DisplaySettings thenOffscreen = fallback;
  thenOffscreen.qpaPlatform = "wayland;offscreen";
  c.push_back({"a list reaching offscreen is refused",
               thenOffscreen,
               {":3"},
               {},
               kOffscreenRefused,
               {"wayland "}});

  // No platform is asked for here or in the cases below, so the session decides. Both displays are
  // reachable, and the single attempt shows which one comes first.
  DisplaySettings session = withX(":3");
  session.sessionType = "wayland";
  session.runtimeDirectory = "/run/user/1000";
  c.push_back(
      {"a Wayland session tries Wayland first", session, {":3"}, {""}, std::nullopt, {"wayland "}});
  // GNOME is only one entry of the colon-separated desktop list, and that is enough to choose X.
  DisplaySettings gnome = session;
  gnome.currentDesktop = "ubuntu:GNOME";
  c.push_back(
      {"GNOME's Wayland session stays with X", gnome, {":3"}, {""}, std::nullopt, {"x :3"}});
  // The desktop list does not mention GNOME here; the session desktop alone, in lower case, must
  // decide.
  DisplaySettings gnomeSession = session;
  gnomeSession.currentDesktop = "X-Generic";
  gnomeSession.sessionDesktop = "gnome";
  c.push_back(
      {"a GNOME session desktop stays with X", gnomeSession, {":3"}, {""}, std::nullopt, {"x :3"}});
  DisplaySettings otherDesktop = session;
  otherDesktop.currentDesktop = "KDE";
  otherDesktop.sessionDesktop = "plasmawayland";
  c.push_back({"another desktop's Wayland session tries Wayland first",
               otherDesktop,
               {":3"},
               {""},
               std::nullopt,
               {"wayland "}});
  // A reachable Wayland display is named as well, so the name alone must not draw an x11 session
  // away from X.
  DisplaySettings x11Session = withX(":3");
  x11Session.sessionType = "x11";
  x11Session.waylandDisplay = "wayland-0";
  c.push_back({"an X11 session uses X", x11Session, {":3"}, {"wayland-0"}, std::nullopt, {"x :3"}});
  return c;
}

TEST(DisplayCheck, ProblemLineAndDisplaysTriedForEachSetting) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // A new fake for each case, so that the attempts of one row do not leak into the next.
    FakeDisplays displays{c.x, c.wayland, {}};
    EXPECT_EQ(displayProblem(c.settings, displays.probe()), c.problem);
    EXPECT_EQ(displays.tried, c.tried);
  }
}

TEST(DisplayCheck, TheCommandLinesPlatformAndDisplayAreTheSettingsArguments) {
  // Two dashes or one: Qt takes both, and the one reader of the command line hands on the
  // values it read.
  const char* const argv[] = {"tarvolo", "--platform", "wayland;xcb", "--display", ":5"};
  ProgramOptions options;
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(commandLineStatus(5, argv, out, err, &options), std::nullopt) << err.str();
  const DisplaySettings settings = processDisplaySettings(options.platform, options.display);
  EXPECT_EQ(settings.platformArgument, "wayland;xcb");
  EXPECT_EQ(settings.displayArgument, ":5");
  // The list is split at the semicolon and keeps its order, which is the order of the attempts.
  EXPECT_EQ(platformCandidates(settings), (std::vector<std::string>{"wayland", "xcb"}));
  const char* const oneDash[] = {"tarvolo", "-display", ":6", "-display", ":7"};
  ASSERT_EQ(commandLineStatus(5, oneDash, out, err, &options), std::nullopt) << err.str();
  EXPECT_EQ(options.display, ":7") << "Qt takes the last one";
  // The same options object held "wayland;xcb" from the first call, so a second reading must not
  // keep values of the one before.
  EXPECT_EQ(options.platform, std::nullopt);
}

struct ScaleRow {
  const char* value;
  bool shows;
};

// What Qt's QString::toDouble reads as a number, and whether a window shows at it.
const ScaleRow kScaleRows[] = {
    {"1", true},     {"2", true},     {"0.5", true},    {" 2", true},     {"+2", true},
    {"1.25 ", true}, {"0.01", true},  {"100", true},    {"1e1", true},    {"0", false},
    {"-0", false},   {"-1", false},   {"nan", false},   {"NaN", false},   {"inf", false},
    {"-inf", false}, {"1e10", false}, {"100.5", false}, {"0.009", false}, {"1e-300", false},
    {"abc", false},  {"2x", false},   {"0x2", false},   {"1,5", false},   {"++2", false},
};

// An unset and an empty value pass. The table then holds both ends of the range, 0.01 and 100,
// with near misses at 0.009 and 100.5.
TEST(DisplayCheck, TheScaleFactorIsANumberFromAHundredthToAHundred) {
  EXPECT_EQ(scaleFactorProblem(std::nullopt), std::nullopt);
  EXPECT_EQ(scaleFactorProblem(""), std::nullopt) << "Qt takes an empty value as none";
  for (const ScaleRow& row : kScaleRows) {
    SCOPED_TRACE(row.value);
    const auto problem = scaleFactorProblem(row.value);
    if (row.shows) {
      EXPECT_EQ(problem, std::nullopt);
    } else {
      // The value is quoted as it was written, so "NaN" and "nan" give different lines.
      EXPECT_EQ(problem, "QT_SCALE_FACTOR \"" + std::string(row.value) +
                             "\" is no scale the windows can be shown at (a number from 0.01 to "
                             "100)");
    }
  }
}

TEST(DisplayCheck, ProcessSettingsReadTheScaleFactor) {
  ::setenv("QT_SCALE_FACTOR", "nan", 1);
  // The variable is read anew at each call: this one sees "nan", and the one after unsetenv sees
  // nothing.
  EXPECT_EQ(processDisplaySettings(std::nullopt, std::nullopt).scaleFactor, "nan");
  ::unsetenv("QT_SCALE_FACTOR");
  EXPECT_EQ(processDisplaySettings(std::nullopt, std::nullopt).scaleFactor, std::nullopt);
}

// The limit itself is allowed: 15 passes, while 8 and 1 are refused with the number in the
// message.
TEST(DisplayCheck, AScreenOfFewerThanFifteenBitsAPixelIsRefused) {
  for (const int bits : {15, 16, 24, 30, 32}) {
    SCOPED_TRACE(bits);
    EXPECT_EQ(screenDepthProblem(bits), std::nullopt);
  }
  EXPECT_EQ(screenDepthProblem(8),
            "the screen shows 8 bits a pixel; the program's windows need "
            "15 or more");
  EXPECT_EQ(screenDepthProblem(1),
            "the screen shows 1 bits a pixel; the program's windows need "
            "15 or more");
}

}  // namespace

}  // namespace tarvolo
