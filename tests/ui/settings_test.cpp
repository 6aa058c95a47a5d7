// SPDX-License-Identifier: MIT
#include "ui/settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace tarvolo {

namespace {

// Key codes as a Chord holds them. The chord's second number is a set of modifier bits, in which
// Ctrl is 2 and Shift is 1.
constexpr std::int16_t kLeft = 37, kHome = 36;

/// Settings unlike the defaults in every field.
Settings changedSettings() {
  Settings s;
  s.mute = true;
  s.fullScreen = true;
  s.maximized = true;
  // A negative x is valid, as for a screen to the left of the main one, so the sign has to survive
  // writing and reading.
  s.window = DesktopRect{-1200, 35, 1024, 700};
  bindKey(s.keys, Action::BankTurnLeft, {'A', 0});
  bindKey(s.keys, Action::Quit, {116, 2 | 1});  // Ctrl+Shift+F5
  bindKey(s.keys, Action::Pause, {'R', 0});     // swapped with Restart, which gets P, Pause
  // An action without keys must be written as such. If its line were left out, reading would give
  // it the default key again.
  std::erase_if(s.keys, [](const KeyBinding& k) { return k.action == Action::Mute; });
  bindPadInput(s.pad.bindings, Action::MoreThrust, PadInput::South);
  bindPadInput(s.pad.bindings, PadCommand::Help, PadInput::RightStickPress);
  // The two ends of the accepted range: 0.049 and 0.951 are refused in the table of bad files
  // below.
  s.pad.deadZone = {0.05, 0.95};
  s.pad.inverted = {true, false, false, true};
  return s;
}

TEST(Settings, TheDefaultsAndChangedValuesReadBackAsWritten) {
  struct Row {
    const char* name;
    Settings settings;
  };
  Settings deadZones;
  // A value of many digits, which reads back equal only if the writer does not round it.
  deadZones.pad.deadZone = {0.3, 0.123456789};
  Settings fullScreenOnly;
  fullScreenOnly.fullScreen = true;
  Settings maximizedOnly;
  maximizedOnly.maximized = true;
  Settings noKeys;
  // With nothing bound at all, the text still has to differ from an empty file, which means the
  // defaults.
  noKeys.keys.clear();
  noKeys.pad.bindings.clear();
  const Row rows[] = {{"defaults", Settings{}},         {"changed", changedSettings()},
                      {"deadZones", deadZones},         {"fullScreenOnly", fullScreenOnly},
                      {"maximizedOnly", maximizedOnly}, {"nothingBound", noKeys}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ParsedSettings read = parseSettings(settingsText(row.settings));
    // front() may not be called on an empty list, hence the test before the text is chosen.
    EXPECT_EQ(read.problemCount, 0u) << (read.problems.empty() ? "" : read.problems.front());
    EXPECT_EQ(read.settings.mute, row.settings.mute);
    EXPECT_EQ(read.settings.window, row.settings.window);
    EXPECT_EQ(read.settings.pad, row.settings.pad);
    // Compared action by action so that a failure names the action whose keys were lost. The
    // comparison of the whole settings below also covers what is not singled out here, such as
    // fullScreen and maximized.
    for (const Action action : allActions()) {
      EXPECT_EQ(keysOf(read.settings.keys, action), keysOf(row.settings.keys, action))
          << actionName(action);
    }
    EXPECT_TRUE(read.settings == row.settings);
  }
}

TEST(Settings, AnEmptyFileIsTheDefaultsAndTheDefaultsAreTheKeyTable) {
  const ParsedSettings read = parseSettings("");
  EXPECT_EQ(read.problemCount, 0u);
  EXPECT_TRUE(read.settings == Settings{});
  const auto table = defaultKeyTable();
  // The defaults exist both as Settings{} and as the key table. If they drifted apart, the table
  // would name other keys than a run without a file really uses.
  EXPECT_TRUE(sameBindings(Settings{}.keys, KeyBindings(table.begin(), table.end())));
  EXPECT_FALSE(Settings{}.mute);
  EXPECT_EQ(Settings{}.window, std::nullopt);
  EXPECT_EQ(Settings{}.pad.deadZone, (std::array<double, 2>{0.5, 0.5}));
}

TEST(Settings, AFileWrittenByHandIsRead) {
  // Mixes what people and editors produce: both kinds of line end, both comment signs, other
  // capitals, blanks around names and values, and an empty list of keys.
  const ParsedSettings read = parseSettings(
      "# mine\r\n"
      "[SOUND]\r\n"
      "  Mute =  TRUE \r\n"
      "; a comment\n"
      "[keys]\n"
      "bank_turn_left = a, ctrl + left\n"
      "mute =\n"
      "[pad]\n"
      "ok = EAST\n"
      "[sticks]\n"
      "right_dead_zone = 0.25\n"
      "invert_left_y = true\n"
      "[window]\n"
      "x = 10\ny = 20\nwidth = 800\nheight = 400\n");
  EXPECT_EQ(read.problemCount, 0u) << (read.problems.empty() ? "" : read.problems.front());
  const Settings& s = read.settings;
  EXPECT_TRUE(s.mute);
  // The file's list replaces the default keys of the action rather than adding to them, and keeps
  // its order: A first, then Left with Ctrl (2).
  EXPECT_EQ(keysOf(s.keys, Action::BankTurnLeft), (std::vector<Chord>{{'A', 0}, {kLeft, 2}}));
  EXPECT_EQ(keysOf(s.keys, Action::Mute), std::vector<Chord>{});
  // An action that the file does not name keeps its default key.
  EXPECT_EQ(keysOf(s.keys, Action::MoreThrust), (std::vector<Chord>{{kHome, 0}}));
  EXPECT_EQ(actionFor(s.keys, 'A', 0), Action::BankTurnLeft);
  EXPECT_EQ(actionFor(s.keys, kLeft, 0), std::nullopt);  // plain Left is no longer bound
  EXPECT_EQ(inputsOf(s.pad.bindings, PadCommand::Ok), std::vector<PadInput>{PadInput::East});
  EXPECT_EQ(inputsOf(s.pad.bindings, Action::Quit), std::vector<PadInput>{PadInput::Guide});
  // Each stick is set on its own: the left keeps 0.5 while the right takes 0.25 from the file.
  EXPECT_EQ(s.pad.deadZone, (std::array<double, 2>{0.5, 0.25}));
  EXPECT_EQ(s.pad.inverted, (std::array<bool, 4>{false, true, false, false}));
  EXPECT_EQ(s.window, (DesktopRect{10, 20, 800, 400}));
}

TEST(Settings, AKeyTheFileGivesAnotherActionIsTakenFromItsDefaultOwner) {
  // Home belongs to MoreThrust by default and the pad's South to Ok. A choice in the file outranks
  // a default, so the old owner is left with nothing and no problem is counted. Two actions
  // claiming one key within the file are a different matter and do count.
  const ParsedSettings read = parseSettings("[keys]\nquit = Home\n[pad]\nhelp = south\n");
  EXPECT_EQ(read.problemCount, 0u);
  EXPECT_EQ(actionFor(read.settings.keys, kHome, 0), Action::Quit);
  EXPECT_EQ(keysOf(read.settings.keys, Action::MoreThrust), std::vector<Chord>{});
  EXPECT_EQ(inputsOf(read.settings.pad.bindings, PadCommand::Ok), std::vector<PadInput>{});
  EXPECT_EQ(targetOf(read.settings.pad.bindings, PadInput::South), PadTarget{PadCommand::Help});
}

/// A file that cannot be read whole: what it breaks keeps its default, and it says so.
struct BadFile {
  // Becomes the test case's name, so only letters and digits, and no name twice.
  const char* name;
  // A std::string rather than a char pointer, because some rows hold zero bytes in the middle of
  // the text.
  std::string text;
  const char* said;  // a part of the first problem
};
void PrintTo(const BadFile& f, std::ostream* out) { *out << f.name; }

class SettingsBadFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(SettingsBadFile, KeepsTheDefaultsAndSaysWhy) {
  const BadFile& row = GetParam();
  const ParsedSettings read = parseSettings(row.text);
  ASSERT_GE(read.problemCount, 1u);
  ASSERT_FALSE(read.problems.empty());
  EXPECT_NE(read.problems.front().find(row.said), std::string::npos) << read.problems.front();
  // The row with 100000 letters as its value is what puts this limit to the test: the quoted piece
  // must be cut short.
  EXPECT_LE(read.problems.front().size(), 160u) << "a problem quotes a short piece";
  // No row holds a setting that is both valid and different from its default, so any difference
  // means that part of a bad value or section was taken over.
  EXPECT_TRUE(read.settings == Settings{}) << settingsText(read.settings);
}

// Many rows sit just past a limit: 0.049 and 0.951 beside the range 0.05 to 0.95, Key0 and Key256,
// F25. The huge height has 20 digits and does not fit a 64-bit integer, so it must be refused, not
// wrapped. A window place needs x, y, width and height together. Texts with zero bytes are given
// their length (19 and 21), since they would otherwise end at the first zero; adjust it when such
// a text changes.
const BadFile kBadFiles[] = {
    {"SettingBeforeAnySection", "mute = true\n", "before any section"},
    {"WordForBool", "[sound]\nmute = yes\n", "neither true nor false"},
    {"NumberForBool", "[sound]\nmute = 1\n", "neither true nor false"},
    {"FullScreenMaybe", "[window]\nfull_screen = maybe\n", "neither true nor false"},
    {"NegativeWidth", "[window]\nx = 0\ny = 0\nwidth = -5\nheight = 300\n", "whole number"},
    {"HugeHeight", "[window]\nx = 0\ny = 0\nwidth = 300\nheight = 99999999999999999999\n",
     "whole number"},
    {"HalfAPlace", "[window]\nx = 0\ny = 0\n", "needs all of"},
    {"FractionalX", "[window]\nx = 1.5\ny = 0\nwidth = 300\nheight = 300\n", "whole number"},
    {"DeadZoneNaN", "[sticks]\nleft_dead_zone = nan\n", "no number"},
    {"DeadZoneInfinite", "[sticks]\nleft_dead_zone = inf\n", "no number"},
    {"DeadZoneOne", "[sticks]\nright_dead_zone = 1\n", "no number"},
    {"DeadZoneZero", "[sticks]\nright_dead_zone = 0\n", "no number"},
    {"DeadZoneJustBelow", "[sticks]\nright_dead_zone = 0.049\n", "no number"},
    {"DeadZoneJustAbove", "[sticks]\nright_dead_zone = 0.951\n", "no number"},
    {"DeadZoneTrailing", "[sticks]\nleft_dead_zone = 0.5x\n", "no number"},
    {"DeadZoneExponent", "[sticks]\nleft_dead_zone = 5e-1\n", "no number"},
    {"InvertWord", "[sticks]\ninvert_right_x = on\n", "neither true nor false"},
    {"TwiceTheModifier", "[keys]\nquit = Ctrl+Ctrl+Q\n", "names nothing"},
    {"UnknownModifier", "[keys]\nquit = Hyper+Q\n", "names nothing"},
    {"ModifierAlone", "[keys]\nquit = Ctrl+\n", "names nothing"},
    {"CodeTooLarge", "[keys]\npause = Key256\n", "names nothing"},
    {"CodeZero", "[keys]\npause = Key0\n", "names nothing"},
    {"NoFunctionKey25", "[keys]\nfull_screen = F25\n", "names nothing"},
    {"EmptyItem", "[keys]\nrestart = R,,\n", "names nothing"},
    {"UnknownPadInput", "[pad]\nhelp = left_stick_sideways\n", "names nothing"},
    {"UnknownSection", "[sound]\n[graphics]\nbloom = true\n", "unknown section"},
    {"UnclosedSection", "[sound\nmute = true\n", "unknown section"},
    {"UnknownSetting", "[keys]\nfly = A\n", "unknown setting"},
    {"NoEquals", "[sound]\nmute\n", "no setting"},
    {"Binary",
     std::string("\x7f"
                 "ELF\x02\x01\x01\0\0\0\x00\xff\xfe[\x01]\n=\x80",
                 19),
     "line 1"},
    {"LongLine", "[sound]\nmute = " + std::string(100000, 'x') + "\n", "..."},
    {"NulInName", std::string("[sound]\nmu\0te = true\n", 21), "unknown setting"},
};
INSTANTIATE_TEST_SUITE_P(, SettingsBadFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Settings, WhatCanBeReadIsKeptBesideWhatCannot) {
  // Q goes to restart although quit asks for it first in the file: the order of the action table
  // decides, not that of the lines. Such a loss is one problem, and so is the second P, of which
  // one is kept.
  const ParsedSettings read = parseSettings(
      "[sound]\nmute = true\nmute = false\n[keys]\nquit = Q\nrestart = Q\nbogus = 1\n"
      "pause = P, P\n[sticks]\nleft_dead_zone = 2\nright_dead_zone = 0.7\n");
  // mute again, bogus, Q twice, P twice, the left dead zone
  EXPECT_EQ(read.problemCount, 5u);
  EXPECT_TRUE(read.settings.mute);  // the first stands
  // A key given twice stays with the first action in the table's order.
  EXPECT_EQ(keysOf(read.settings.keys, Action::Restart), (std::vector<Chord>{{'Q', 0}}));
  // Quit does not fall back to its default key after losing Q; it ends up with none.
  EXPECT_EQ(keysOf(read.settings.keys, Action::Quit), std::vector<Chord>{});
  EXPECT_EQ(keysOf(read.settings.keys, Action::Pause), (std::vector<Chord>{{'P', 0}}));
  // A bad value costs only its own setting: 2 is refused and the left stick stays at 0.5, while
  // the right takes 0.7.
  EXPECT_EQ(read.settings.pad.deadZone, (std::array<double, 2>{0.5, 0.7}));
}

TEST(Settings, AFileOfNothingButProblemsKeepsOnlyTheFirstFewTexts) {
  std::string text;
  // Each line is a problem of its own, so the count must run to 100000 while the kept texts stay
  // at ten or fewer. Memory use then does not grow with the number of bad lines.
  for (int i = 0; i < 100000; ++i) {
    text += "junk\n";
  }
  const ParsedSettings read = parseSettings(text);
  EXPECT_EQ(read.problemCount, 100000u);
  EXPECT_LE(read.problems.size(), 10u);
  // The first problem is quoted and the rest are counted: 100000 - 1 = 99999 more. The path serves
  // only as text here; no file is opened.
  EXPECT_EQ(settingsProblemText("/c/t.conf", read.problems.front(), read.problemCount),
            "settings file /c/t.conf: line 1: 'junk' stands before any section (and 99999 "
            "more); the defaults stand for what could not be read");
}

TEST(SettingsPath, FollowsTheBaseDirectoryRules) {
  struct Row {
    // nullptr stands for a variable that is not set.
    const char* config;
    const char* home;
    // nullopt means there is no place for the file; SettingsStore takes such a path to mean that
    // nothing is read or written.
    std::optional<std::string> path;
  };
  // The configuration directory wins if it is an absolute path. Empty, unset and relative values
  // are passed over alike, and .config in the home directory is used. Home has to be absolute too,
  // or there is no path at all.
  const Row rows[] = {
      {"/x/conf", "/home/u", "/x/conf/tarvolo/tarvolo.conf"},
      {"", "/home/u", "/home/u/.config/tarvolo/tarvolo.conf"},
      {nullptr, "/home/u", "/home/u/.config/tarvolo/tarvolo.conf"},
      {"relative/conf", "/home/u", "/home/u/.config/tarvolo/tarvolo.conf"},
      {nullptr, nullptr, std::nullopt},
      {"", "", std::nullopt},
      {"relative", "also-relative", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.config ? row.config : "(unset)") + " " +
                 (row.home ? row.home : "(unset)"));
    EXPECT_EQ(settingsPath(row.config, row.home), row.path);
  }
}

TEST(SettingsPlace, AWindowIsPutBackOnlyWhereItFitsOnAScreen) {
  // The second screen stands to the right of the first and is lower: it covers x from 1920 to 3199
  // and y from 0 to 1023.
  const std::vector<DesktopRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Row {
    const char* name;
    DesktopRect place;
    bool kept;
  };
  // A place must lie wholly within one screen, and touching its edges is allowed. AcrossBoth runs
  // from 1800 to 2200, past the first screen's 1920, and is refused although the two screens
  // together would cover it. BelowTheSecond ends at 900 + 300 = 1200, beyond 1024. In FarOut x +
  // width is larger than an int can hold, so the sum must not be formed in int.
  const Row rows[] = {
      {"OnTheFirst", {100, 100, 755, 310}, true},
      {"OnTheSecond", {2000, 500, 800, 500}, true},
      {"TheWholeFirst", {0, 0, 1920, 1080}, true},
      {"OnePixelTooWide", {0, 0, 1921, 1080}, false},
      {"AcrossBoth", {1800, 100, 400, 300}, false},
      {"LeftOfAll", {-10, 100, 400, 300}, false},
      {"BelowTheSecond", {2000, 900, 400, 300}, false},
      {"GoneScreen", {3300, 0, 400, 300}, false},
      {"NoWidth", {100, 100, 0, 300}, false},
      {"FarOut", {INT_MAX - 10, 0, 400, 300}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto kept = placeOnScreens(row.place, screens);
    EXPECT_EQ(kept.has_value(), row.kept);
    if (kept) {
      // A place is kept exactly or not at all; it is not moved or shrunk to fit.
      EXPECT_EQ(*kept, row.place);
    }
  }
  // With no screens known, no place can fit, however small.
  EXPECT_EQ(placeOnScreens({0, 0, 10, 10}, {}), std::nullopt);
}

}  // namespace

}  // namespace tarvolo
