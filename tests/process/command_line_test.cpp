// SPDX-License-Identifier: MIT
// The command line before any display: our two options, Qt's options passed on, and one
// line with status 2 for everything else.
#include "process/command_line.h"

#include "input/bindings.h"
#include "input/key_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace tarvolo {

namespace {

// Feeds command lines to the parser and checks its status and what it writes to two in-memory
// streams. No status means the program goes on to start, 0 that a text was printed, 1 that it
// could not be written, and 2 that the line was refused. The tables go through a row struct, a
// PrintTo, an empty fixture and a named instantiation, so a new case is normally one more row.
// read() serves the tests that need just the outcome; tests of parsed values build their own argv
// and pass a ProgramOptions. Qt's variables are judged second, from the options that parse filled
// in.
struct Outcome {
  // Empty when the program should go on to start. That differs from 0, which ends it successfully
  // after a help or version text.
  std::optional<int> status;
  std::string out;
  std::string err;
};

// Takes the vector by value, because the program name is inserted in front and the table rows must
// stay as they are.
Outcome read(std::vector<const char*> arguments) {
  // Rows hold the arguments alone, so the program's name has to come first or the first option
  // would be taken for it. The path also shows that messages don't echo it: the expected lines
  // begin with "tarvolo:" and no directory.
  arguments.insert(arguments.begin(), "/usr/games/tarvolo");
  std::ostringstream out;
  std::ostringstream err;
  // The array has no null pointer after its last entry, so the count is its one bound. For {"-x"}
  // the count is 2.
  const auto status =
      commandLineStatus(static_cast<int>(arguments.size()), arguments.data(), out, err);
  return {status, out.str(), err.str()};
}

struct BadRow {
  const char* name;
  std::vector<const char*> arguments;
  // The whole of standard error, final newline included, since the test compares for equality.
  // Rewording a message means changing its rows here.
  const char* line;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the row type. Without it a failure would show the struct's raw bytes instead of the row's name.
void PrintTo(const BadRow& row, std::ostream* out) { *out << row.name; }

// The order of arguments matters in several rows. "--version -q" is refused although a valid
// option comes first, so the whole line must be checked before any text is printed. In the rows
// with control characters the expected text has a doubled backslash: a newline in the argument
// comes out as the two characters backslash and n, which keeps the message on one line.
const BadRow kBadRows[] = {
    {"UnknownLongOption", {"--bogus"}, "tarvolo: unknown option '--bogus' (see tarvolo --help)\n"},
    {"UnknownShortOption", {"-x"}, "tarvolo: unknown option '-x' (see tarvolo --help)\n"},
    {"HelpWithAValue",
     {"--help=all"},
     "tarvolo: unknown option '--help=all' (see tarvolo --help)\n"},
    {"ShortOptionsTogether", {"-hv"}, "tarvolo: unknown option '-hv' (see tarvolo --help)\n"},
    {"ThreeDashes", {"---help"}, "tarvolo: unknown option '---help' (see tarvolo --help)\n"},
    {"UpperCase", {"--HELP"}, "tarvolo: unknown option '--HELP' (see tarvolo --help)\n"},
    {"AfterAQtOption",
     {"-platform", "xcb", "--bogus"},
     "tarvolo: unknown option '--bogus' (see tarvolo --help)\n"},
    {"BeforeHelp",
     {"--bogus", "--help"},
     "tarvolo: unknown option '--bogus' (see tarvolo --help)\n"},
    {"AfterVersion", {"--version", "-q"}, "tarvolo: unknown option '-q' (see tarvolo --help)\n"},
    {"QtOptionJoinedWithEquals",
     {"-platform=xcb"},
     "tarvolo: unknown option '-platform=xcb' (see tarvolo --help)\n"},
    {"EmptyJoinedValue", {"-style="}, "tarvolo: unknown option '-style=' (see tarvolo --help)\n"},
    {"AFileName",
     {"flight.txt"},
     "tarvolo: unexpected argument 'flight.txt' (see tarvolo --help)\n"},
    {"AnEmptyArgument", {""}, "tarvolo: unexpected argument '' (see tarvolo --help)\n"},
    {"ADash", {"-"}, "tarvolo: unexpected argument '-' (see tarvolo --help)\n"},
    {"TwoDashes", {"--"}, "tarvolo: unexpected argument '--' (see tarvolo --help)\n"},
    {"QtOptionWithoutItsValue",
     {"-platform"},
     "tarvolo: option '-platform' needs a value (see tarvolo --help)\n"},
    {"DisplayWithoutItsValue",
     {"--display"},
     "tarvolo: option '--display' needs a value (see tarvolo --help)\n"},
    // Qt's options whose values Qt would use unchecked or not at all.
    {"Visual",
     {"-visual", "1"},
     "tarvolo: option '-visual' is not supported: the windows choose their own visual (see "
     "tarvolo --help)\n"},
    {"AnExistingVisual",
     {"--visual", "0x21"},
     "tarvolo: option '--visual' is not supported: the windows choose their own visual (see "
     "tarvolo --help)\n"},
    {"Plugin",
     {"-plugin", "evdevkeyboard"},
     "tarvolo: option '-plugin' is not supported: input comes from the window system (see "
     "tarvolo --help)\n"},
    {"AStyleQtLacks",
     {"-style", "bogus"},
     "tarvolo: no style 'bogus': Qt has Windows, Fusion (see tarvolo --help)\n"},
    {"AStyleQtLacksJoined",
     {"--style=motif"},
     "tarvolo: no style 'motif': Qt has Windows, Fusion (see tarvolo --help)\n"},
    {"AStyleSheetThatIsNoFile",
     {"-stylesheet", "/nonexistent/look.qss"},
     "tarvolo: cannot read the style sheet '/nonexistent/look.qss' (see tarvolo --help)\n"},
    {"AStyleSheetThatIsADevice",
     {"-stylesheet=/dev/zero"},
     "tarvolo: cannot read the style sheet '/dev/zero' (see tarvolo --help)\n"},
    {"AStyleSheetThatIsADirectory",
     {"-stylesheet", "/"},
     "tarvolo: cannot read the style sheet '/' (see tarvolo --help)\n"},
    // What the line echoes cannot break it or steer the terminal.
    {"ANewlineInAnArgument",
     {"--bo\ngus"},
     "tarvolo: unknown option '--bo\\ngus' (see tarvolo --help)\n"},
    {"AnEscapeSequenceInAValue",
     {"-style", "\x1b[31mred"},
     "tarvolo: no style '\\x1b[31mred': Qt has Windows, Fusion (see tarvolo --help)\n"},
    {"RecordWithoutAFile",
     {"--record"},
     "tarvolo: option '--record' needs a value (FILE) (see tarvolo --help)\n"},
    {"PlotWithOneValue",
     {"--plot", "flight.tvf"},
     "tarvolo: option '--plot' needs 2 values (FILE OUT.svg) (see tarvolo --help)\n"},
    {"RecordAndReplay",
     {"--record", "a.tvf", "--replay", "b.tvf"},
     "tarvolo: options '--record' and '--replay' cannot go together (see tarvolo --help)\n"},
    {"CheckTwice",
     {"--check", "a.tvf", "--check", "b.tvf"},
     "tarvolo: options '--check' and '--check' cannot go together (see tarvolo --help)\n"},
    {"TrackWithAJoinedValue",
     {"--track=a.tvf"},
     "tarvolo: unknown option '--track=a.tvf' (see tarvolo --help)\n"},
};

class BadArgumentTest : public ::testing::TestWithParam<BadRow> {};

// Three checks together: the status, the exact message, and an empty standard output. The last one
// catches a version text printed before a later bad argument is noticed.
TEST_P(BadArgumentTest, EndsWithStatusTwoAndOneLine) {
  const BadRow& row = GetParam();
  const Outcome outcome = read(row.arguments);
  EXPECT_EQ(outcome.status, std::optional<int>(2));
  EXPECT_EQ(outcome.err, row.line);
  EXPECT_EQ(outcome.out, "");
}

// The empty first argument leaves the test names without a prefix, as in
// BadArgumentTest.EndsWithStatusTwoAndOneLine/ADash.
INSTANTIATE_TEST_SUITE_P(, BadArgumentTest, ::testing::ValuesIn(kBadRows),
                         [](const ::testing::TestParamInfo<BadRow>& row) {
                           // The row's name becomes part of the test's name, so it must be unique
                           // within its table and hold just letters, digits and underscores.
                           // GoogleTest stops the run on a duplicate or an invalid name.
                           return std::string(row.param.name);
                         });

// A file that can be read, standing for a style sheet.
constexpr const char* kStyleSheet = TARVOLO_TEST_STYLE_SHEET;

// Has no expected values, because the rows share one outcome: no status and nothing on either
// stream.
struct StartRow {
  const char* name;
  std::vector<const char*> arguments;
};

void PrintTo(const StartRow& row, std::ostream* out) { *out << row.name; }

// Qt's options, as Qt's own documentation lists them for Linux, go on to Qt.
const StartRow kStartRows[] = {
    {"NoArguments", {}},
    {"Platform", {"-platform", "xcb"}},
    {"PlatformWithTwoDashes", {"--platform", "wayland"}},
    {"PlatformWithOptions", {"-platform", "xcb:nograb"}},
    {"Display", {"-display", ":0"}},
    {"Geometry", {"-geometry", "800x600+10+10"}},
    {"QtWindowGeometryTitleIcon",
     {"-qwindowgeometry", "800x600", "-qwindowtitle", "Flight", "-qwindowicon", "plane"}},
    {"X11TitleIconName", {"-title", "Flight", "-icon", "plane", "-name", "tarvolo"}},
    {"Plugins", {"-platformpluginpath", "/tmp", "-platformtheme", "gtk3"}},
    // Qt compares style names without case; the style sheet is a file that can be read.
    {"Style", {"-style", "fusion", "-stylesheet", kStyleSheet}},
    {"StyleJoined", {"-style=Windows", "--stylesheet=" TARVOLO_TEST_STYLE_SHEET}},
    {"Flags", {"-reverse", "-widgetcount", "-nograb", "-dograb"}},
    {"Session", {"-session", "abc"}},
    {"QmlDebugger", {"-qmljsdebugger=port:1234"}},
    // A value is taken as it stands, even when it looks like an option.
    {"ValueLikeAnOption", {"-qwindowtitle", "--help"}},
    {"Mute", {"--mute"}},
    {"MuteAmongQtOptions", {"-platform", "xcb", "--mute", "-reverse"}},
};

class StartTest : public ::testing::TestWithParam<StartRow> {};

TEST_P(StartTest, StartsTheProgramSilently) {
  const Outcome outcome = read(GetParam().arguments);
  // Compared with nullopt and not with 0: a 0 here would mean the program ends instead of opening
  // its window.
  EXPECT_EQ(outcome.status, std::nullopt);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "");
}

INSTANTIATE_TEST_SUITE_P(, StartTest, ::testing::ValuesIn(kStartRows),
                         [](const ::testing::TestParamInfo<StartRow>& row) {
                           return std::string(row.param.name);
                         });

struct TextRow {
  const char* name;
  std::vector<const char*> arguments;
  // Given without its newline. The rest of the text is left to the tests of the help and version
  // texts below.
  const char* firstLine;
};

void PrintTo(const TextRow& row, std::ostream* out) { *out << row.name; }

// Help wins over version in either order: "--help --version" and "-v -h" both expect the usage
// line. The version number is written out here, so it has to be changed together with the
// program's.
const TextRow kTextRows[] = {
    {"LongHelp", {"--help"}, "Usage: tarvolo [OPTION]..."},
    {"ShortHelp", {"-h"}, "Usage: tarvolo [OPTION]..."},
    {"HelpAfterAQtOption", {"-platform", "xcb", "--help"}, "Usage: tarvolo [OPTION]..."},
    {"HelpBeforeVersion", {"--help", "--version"}, "Usage: tarvolo [OPTION]..."},
    {"HelpAfterVersion", {"-v", "-h"}, "Usage: tarvolo [OPTION]..."},
    {"LongVersion", {"--version"}, "tarvolo 0.2"},
    {"ShortVersion", {"-v"}, "tarvolo 0.2"},
};

class TextTest : public ::testing::TestWithParam<TextRow> {};

TEST_P(TextTest, PrintsOnStandardOutputAndEndsWithZero) {
  const TextRow& row = GetParam();
  const Outcome outcome = read(row.arguments);
  EXPECT_EQ(outcome.status, std::optional<int>(0));
  // Cuts the output at its first newline, so text after the first line may change without touching
  // the table. With no newline, find gives npos and the whole output is compared.
  EXPECT_EQ(outcome.out.substr(0, outcome.out.find('\n')), row.firstLine);
  EXPECT_EQ(outcome.out.back(), '\n');
  EXPECT_EQ(outcome.err, "");
}

INSTANTIATE_TEST_SUITE_P(, TextTest, ::testing::ValuesIn(kTextRows),
                         [](const ::testing::TestParamInfo<TextRow>& row) {
                           return std::string(row.param.name);
                         });

TEST(CommandLineHelpText, ListsBothOptionsAndQtsOptions) {
  const std::string help = commandLineHelpText();
  // The leading spaces and the one after the name tie the match to the option's entry in the list,
  // so a mention of --help in running text is not enough.
  EXPECT_NE(help.find("  -h, --help "), std::string::npos);
  EXPECT_NE(help.find("  -v, --version "), std::string::npos);
  EXPECT_NE(help.find("-platform NAME"), std::string::npos);
}

TEST(CommandLineHelpText, ListsMuteAndTheMKey) {
  const std::string help = commandLineHelpText();
  // Six spaces stand where a short form would be: "  -h, " is also six characters wide, so the
  // long names line up in one column.
  EXPECT_NE(help.find("      --mute "), std::string::npos);
  // The newline is part of the match, so wrapping this sentence differently in the help text fails
  // the test.
  EXPECT_NE(help.find("M turns the engine sound off\nand on"), std::string::npos);
}

TEST(CommandLineHelpText, ListsEveryKeyOfTheKeyTable) {
  const std::string help = commandLineHelpText();
  // Walks the key table itself and not a copied list, so a key added there without being named in
  // the help text fails here, with its name in the message.
  for (const KeyBinding& row : defaultKeyTable()) {
    // The name is made from key code and shift together, so a shifted key is looked for under its
    // own chord name.
    const std::string name = chordName({row.keyCode, row.shift});
    EXPECT_NE(help.find(name), std::string::npos) << name;
  }
  EXPECT_NE(help.find("Escape closes them"), std::string::npos);
}

// The program's own options among Qt's, as ProgramOptions holds them.
struct OwnOptionsRow {
  const char* name;
  std::vector<const char*> arguments;
  // The expected value after parsing; the test also derives its opposite from it as the starting
  // value.
  bool mute;
};

void PrintTo(const OwnOptionsRow& row, std::ostream* out) { *out << row.name; }

// Giving --mute twice is accepted, unlike --check twice, which is refused as a conflict. In the
// last row "--mute" is consumed as the window title, so mute stays false.
const OwnOptionsRow kOwnOptionsRows[] = {
    {"Nothing", {}, false},
    {"Mute", {"--mute"}, true},
    {"MuteTwice", {"--mute", "--mute"}, true},
    {"AfterAQtOption", {"-display", ":3", "--mute"}, true},
    // A value of Qt's option is no option of ours.
    {"AsAQtOptionsValue", {"-qwindowtitle", "--mute"}, false},
};

class OwnOptionsTest : public ::testing::TestWithParam<OwnOptionsRow> {};

TEST_P(OwnOptionsTest, SetsWhatTheProgramsOwnOptionsAsk) {
  const OwnOptionsRow& row = GetParam();
  std::vector<const char*> argv{"tarvolo"};
  argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
  std::ostringstream out, err;
  ProgramOptions options;
  // Starting from the opposite value shows that the parser writes the field in both directions.
  // For "Nothing" it starts as true and must come back false; a parser that just set it on seeing
  // --mute would leave it true.
  options.mute = !row.mute;  // overwritten
  // The options pointer is what lets this test see the parsed values; read() leaves it out and
  // sees the status and the text alone.
  EXPECT_EQ(commandLineStatus(static_cast<int>(argv.size()), argv.data(), out, err, &options),
            std::nullopt);
  EXPECT_EQ(options.mute, row.mute);
  EXPECT_EQ(err.str(), "");
}

INSTANTIATE_TEST_SUITE_P(, OwnOptionsTest, ::testing::ValuesIn(kOwnOptionsRows),
                         [](const ::testing::TestParamInfo<OwnOptionsRow>& row) {
                           return std::string(row.param.name);
                         });

// --no-settings: the defaults, and no settings file read or written.
TEST(CommandLineNoSettings, IsReadBesideTheOtherOptionsAndListed) {
  struct Row {
    const char* name;
    std::vector<const char*> arguments;
    bool noSettings;
  };
  const Row rows[] = {
      {"Nothing", {}, false},
      {"NoSettings", {"--no-settings"}, true},
      {"WithMute", {"--mute", "--no-settings", "-reverse"}, true},
      {"AsAQtOptionsValue", {"-qwindowtitle", "--no-settings"}, false},
  };
  for (const Row& row : rows) {
    // The rows share one test, so the trace is what tells which of them failed.
    SCOPED_TRACE(row.name);
    std::vector<const char*> argv{"tarvolo"};
    argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
    std::ostringstream out, err;
    ProgramOptions options;
    // The opposite of the expected value again, so a field left untouched by the parser fails the
    // row.
    options.noSettings = !row.noSettings;  // overwritten
    EXPECT_EQ(commandLineStatus(static_cast<int>(argv.size()), argv.data(), out, err, &options),
              std::nullopt);
    EXPECT_EQ(options.noSettings, row.noSettings);
    EXPECT_EQ(err.str(), "");
  }
  // One dash, a shortened name and a joined value are each refused: the option must be spelled in
  // full, and it takes no value.
  for (const char* spelling : {"-no-settings", "--no-setting", "--no-settings=1"}) {
    SCOPED_TRACE(spelling);
    const char* argv[] = {"tarvolo", spelling};
    std::ostringstream out, err;
    EXPECT_EQ(commandLineStatus(2, argv, out, err), kUsageStatus);
  }
  EXPECT_NE(std::string(commandLineHelpText()).find("      --no-settings "), std::string::npos);
}

TEST(CommandLine, OnlyTwoDashesMute) {
  // Covers a single dash, another letter case, a joined value and a short form, none of which
  // stands for --mute.
  for (const char* spelling : {"-mute", "--Mute", "--mute=yes", "-m"}) {
    SCOPED_TRACE(spelling);
    const char* argv[] = {"tarvolo", spelling};
    std::ostringstream out, err;
    EXPECT_EQ(commandLineStatus(2, argv, out, err), std::optional<int>(2));
  }
}

// Qt's variables that stand for -style and -plugin, treated as those options are.
struct VariableRow {
  const char* name;
  std::vector<const char*> arguments;
  // The style comes first and the generic plugins second, as the rows fill them; nullopt stands
  // for a variable that is not set.
  QtVariables variables;
  std::optional<int> status;
  // Empty in the rows without a status. Unlike the messages about arguments, these lines don't end
  // by pointing to --help, as the fault lies in the environment.
  const char* line;
};

void PrintTo(const VariableRow& row, std::ostream* out) { *out << row.name; }

// An option can excuse the style variable but not the plugin one. Style "4" is refused alone and
// accepted beside "-style Fusion", while "evdevkeyboard" is refused even with that same option.
const VariableRow kVariableRows[] = {
    {"Neither", {}, {}, std::nullopt, ""},
    {"BothEmpty", {}, {"", ""}, std::nullopt, ""},
    {"AStyleQtHas", {}, {"Fusion", std::nullopt}, std::nullopt, ""},
    {"AStyleInOtherCase", {}, {"wINDOWS", std::nullopt}, std::nullopt, ""},
    {"AStyleQtLacks",
     {},
     {"4", std::nullopt},
     2,
     "tarvolo: QT_STYLE_OVERRIDE: no style '4': Qt has Windows, Fusion\n"},
    // Qt reads no variable when -style is given, in either spelling.
    {"AStyleQtLacksBesideStyle", {"-style", "Fusion"}, {"4", std::nullopt}, std::nullopt, ""},
    {"AStyleQtLacksBesideJoinedStyle", {"--style=Fusion"}, {"4", std::nullopt}, std::nullopt, ""},
    {"APlugin",
     {},
     {std::nullopt, "dummy"},
     2,
     "tarvolo: QT_QPA_GENERIC_PLUGINS (\"dummy\") is not supported: input comes from the "
     "window system\n"},
    {"APluginOfQts",
     {"-style", "Fusion"},
     {"Fusion", "evdevkeyboard"},
     2,
     "tarvolo: QT_QPA_GENERIC_PLUGINS (\"evdevkeyboard\") is not supported: input comes from "
     "the window system\n"},
    {"AControlCharacterInTheStyle",
     {},
     {"\x1b[31m", std::nullopt},
     2,
     "tarvolo: QT_STYLE_OVERRIDE: no style '\\x1b[31m': Qt has Windows, Fusion\n"},
};

class QtVariablesTest : public ::testing::TestWithParam<VariableRow> {};

TEST_P(QtVariablesTest, AreTreatedAsTheirOptions) {
  const VariableRow& row = GetParam();
  std::vector<const char*> argv{"tarvolo"};
  argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
  std::ostringstream out, err;
  ProgramOptions options;
  // Must come before the variables are judged, since it fills the options that tell whether -style
  // was given. ASSERT ends the row here if the command line itself is refused, as the next check
  // would then mean nothing.
  ASSERT_EQ(commandLineStatus(static_cast<int>(argv.size()), argv.data(), out, err, &options),
            std::nullopt);
  EXPECT_EQ(qtVariablesStatus(row.variables, options, err), row.status);
  // Both calls wrote to this one stream, so the comparison also shows that parsing the arguments
  // added nothing to it.
  EXPECT_EQ(err.str(), row.line);
}

INSTANTIATE_TEST_SUITE_P(, QtVariablesTest, ::testing::ValuesIn(kVariableRows),
                         [](const ::testing::TestParamInfo<VariableRow>& row) {
                           return std::string(row.param.name);
                         });

struct FlightRow {
  const char* name;
  std::vector<const char*> arguments;
  // Empty when --record was not given; the same holds for the replay file and --replay.
  std::optional<std::string> recordFile;
  std::optional<std::string> replayFile;
  // Empty when the line asks for no check, track or plot. The file and picture below are then not
  // compared.
  std::optional<FlightCommand::Kind> command;
  std::string file;
  // Filled by --plot, which takes two values; --check and --track leave it empty.
  std::string picture;
};

void PrintTo(const FlightRow& row, std::ostream* out) { *out << row.name; }

const FlightRow kFlightRows[] = {
    {"Nothing", {}, {}, {}, {}, "", ""},
    {"Record", {"--record", "my.tvf"}, "my.tvf", {}, {}, "", ""},
    {"Replay", {"--mute", "--replay", "my.tvf"}, {}, "my.tvf", {}, "", ""},
    {"Check", {"--check", "my.tvf"}, {}, {}, FlightCommand::Kind::Check, "my.tvf", ""},
    {"Track", {"--track", "my.tvf"}, {}, {}, FlightCommand::Kind::Track, "my.tvf", ""},
    {"Plot", {"--plot", "my.tvf", "my.svg"}, {}, {}, FlightCommand::Kind::Plot, "my.tvf", "my.svg"},
    // A value is taken as it stands, even when it looks like an option.
    {"FileLikeAnOption", {"--check", "--help"}, {}, {}, FlightCommand::Kind::Check, "--help", ""},
    {"AsAQtOptionsValue", {"-qwindowtitle", "--record"}, {}, {}, {}, "", ""},
};

class FlightOptionTest : public ::testing::TestWithParam<FlightRow> {};

TEST_P(FlightOptionTest, SaysWhatBecomesOfTheFlight) {
  const FlightRow& row = GetParam();
  std::vector<const char*> argv{"tarvolo"};
  argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
  std::ostringstream out, err;
  ProgramOptions options;
  // No status comes back even for --check, --track and --plot: parsing just notes the request in
  // flightCommand and leaves it to the caller.
  EXPECT_EQ(commandLineStatus(static_cast<int>(argv.size()), argv.data(), out, err, &options),
            std::nullopt);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(options.recordFile, row.recordFile);
  EXPECT_EQ(options.replayFile, row.replayFile);
  // ASSERT and not EXPECT, because the lines below read through the optional. If a command were
  // expected and none parsed, going on would dereference an empty one.
  ASSERT_EQ(options.flightCommand.has_value(), row.command.has_value());
  if (row.command) {
    EXPECT_EQ(options.flightCommand->kind, *row.command);
    EXPECT_EQ(options.flightCommand->file, row.file);
    EXPECT_EQ(options.flightCommand->picture, row.picture);
  }
}

INSTANTIATE_TEST_SUITE_P(, FlightOptionTest, ::testing::ValuesIn(kFlightRows),
                         [](const ::testing::TestParamInfo<FlightRow>& row) {
                           return std::string(row.param.name);
                         });

TEST(CommandLineHelpText, ListsTheFlightOptionsAndWhereTheLastFlightIsKept) {
  const std::string help = commandLineHelpText();
  // Each entry is matched with its six-space indent, its value names and a space after them, so
  // renaming FILE or OUT.svg in the help text fails here too.
  for (const char* line : {"      --record FILE ", "      --replay FILE ", "      --check FILE ",
                           "      --track FILE ", "      --plot FILE OUT.svg "}) {
    EXPECT_NE(help.find(line), std::string::npos) << line;
  }
  EXPECT_NE(help.find("$XDG_STATE_HOME/tarvolo/last-flight.tvf"), std::string::npos);
}

TEST(VersionText, NamesTheCopyrightAndTheLicence) {
  const std::string version = versionText();
  // The newlines on both sides require the notice to be a line of its own, after the first.
  EXPECT_NE(version.find("\nCopyright (c) 2026 The Tarvolo developers\n"), std::string::npos);
  EXPECT_NE(version.find("MIT"), std::string::npos);
}

/// A stream buffer that takes nothing, as standard output on a full disk.
class FullBuffer : public std::streambuf {
 protected:
  // The buffer sets up no space to write into, so the first character already lands here.
  // Returning eof makes the stream set its bad state, which the parser can then notice.
  int_type overflow(int_type) override { return traits_type::eof(); }
};

// A valid request whose text can't be delivered ends with 1, not the 2 of a refused command line,
// so a script can tell them apart. The message goes to the error stream, which still works.
TEST(CommandLine, AHelpTextThatCannotBeWrittenIsAFailure) {
  FullBuffer full;
  std::ostream out(&full);
  std::ostringstream err;
  const char* arguments[] = {"tarvolo", "--help"};
  EXPECT_EQ(commandLineStatus(2, arguments, out, err), std::optional<int>(1));
  EXPECT_EQ(err.str(), "tarvolo: cannot write to standard output\n");
}

}  // namespace

}  // namespace tarvolo
