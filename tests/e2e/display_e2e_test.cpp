// SPDX-License-Identifier: MIT
// The real program started where it cannot show a window: it ends at once with one line.
#include "process/display_check.h"
#include "tests/e2e/running_program.h"
#include "tests/support/shell_commands.h"
#include "tests/support/test_environment.h"
#include "tests/support/x_windows.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Starts the built program once per table row, each time with an altered copy of this process's
// environment, and checks how it ended and the exact text of both output streams. Three display
// variables are cleared first and the row's own pairs applied after, so a row that does not name
// DISPLAY keeps the inherited one. The dead display number is looked up once, because both the
// row's setting and its expected message need it.
struct Case {
  const char* name;
  // An empty value removes the variable instead of setting it to an empty string.
  std::vector<std::pair<QString, QString>> set;
  std::string expectedLine;
};

// An X display number that no server holds on this machine.
QString deadDisplay() {
  // A socket or a lock file alone marks a number as taken: with only /tmp/.X4700-lock present, the
  // result is ":4701".
  for (int n = 4700;; ++n) {
    if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
        !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))) {
      return QStringLiteral(":%1").arg(n);
    }
  }
}

TEST(DisplayEndToEnd, NoDisplayOrAPlatformWithoutWindowsEndsWithOneLineAndStatusOne) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  const QString dead = deadDisplay();
  const std::vector<Case> cases = {
      {"DISPLAY not set", {{"DISPLAY", ""}}, "tarvolo: cannot open a display (DISPLAY is not set)"},
      {"a dead X server",
       {{"DISPLAY", dead}},
       "tarvolo: cannot open the X display \"" + dead.toStdString() + "\""},
      {"offscreen",
       {{"QT_QPA_PLATFORM", "offscreen"}},
       "tarvolo: the Qt platform \"offscreen\" (QT_QPA_PLATFORM) cannot show a window to a person; "
       "only xcb and "
       "wayland can"},
      {"minimal",
       {{"QT_QPA_PLATFORM", "minimal"}},
       "tarvolo: the Qt platform \"minimal\" (QT_QPA_PLATFORM) cannot show a window to a person; "
       "only xcb and "
       "wayland can"},
      {"vnc",
       {{"QT_QPA_PLATFORM", "vnc"}},
       "tarvolo: the Qt platform \"vnc\" (QT_QPA_PLATFORM) cannot show a window to a person; only "
       "xcb and "
       "wayland can"},
      {"no Wayland compositor",
       {{"QT_QPA_PLATFORM", "wayland"},
        {"WAYLAND_DISPLAY", "tarvolo-test-none"},
        {"XDG_RUNTIME_DIR", runtime.path()}},
       "tarvolo: cannot open the Wayland display \"tarvolo-test-none\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QProcessEnvironment environment = programEnvironment();
    for (const char* name : {"WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"}) {
      environment.remove(QString::fromLatin1(name));
    }
    for (const auto& [name, value] : c.set) {
      if (value.isEmpty()) {
        environment.remove(name);
      } else {
        environment.insert(name, value);
      }
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TARVOLO_BINARY), {});
    ASSERT_TRUE(program.waitForFinished(10000)) << "still running";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(program.readAllStandardError().toStdString(), c.expectedLine + "\n");
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), "");
  }
}

/// A start with settings the program cannot run with: arguments, environment and the shell's
/// limit of open files, and the one line it ends with.
struct Refusal {
  const char* name;
  QStringList arguments;
  std::vector<std::pair<QString, QString>> set;
  const char* openFiles;  // the shell's ulimit -n arguments before the start, or nullptr
  int status;
  std::string expectedLine;
};

TEST(DisplayEndToEnd, SettingsThatShowNoWindowOrCrashQtEndWithOneLine) {
  const std::vector<Refusal> refusals = {
      {"a visual the X server lacks",
       {"-visual", "1"},
       {},
       nullptr,
       2,
       "tarvolo: option '-visual' is not supported: the windows choose their own visual (see "
       "tarvolo --help)"},
      {"a style Qt lacks",
       {"-style", "bogus"},
       {},
       nullptr,
       2,
       "tarvolo: no style 'bogus': Qt has Windows, Fusion (see tarvolo --help)"},
      {"a QT_STYLE_OVERRIDE Qt lacks",
       {},
       {{"QT_STYLE_OVERRIDE", "4"}},
       nullptr,
       2,
       "tarvolo: QT_STYLE_OVERRIDE: no style '4': Qt has Windows, Fusion"},
      {"QT_QPA_GENERIC_PLUGINS",
       {},
       {{"QT_QPA_GENERIC_PLUGINS", "dummy"}},
       nullptr,
       2,
       "tarvolo: QT_QPA_GENERIC_PLUGINS (\"dummy\") is not supported: input comes from the "
       "window system"},
      {"QT_SCALE_FACTOR 0",
       {},
       {{"QT_SCALE_FACTOR", "0"}},
       nullptr,
       1,
       "tarvolo: QT_SCALE_FACTOR \"0\" is no scale the windows can be shown at (a number from "
       "0.01 to 100)"},
      {"QT_SCALE_FACTOR -1",
       {},
       {{"QT_SCALE_FACTOR", "-1"}},
       nullptr,
       1,
       "tarvolo: QT_SCALE_FACTOR \"-1\" is no scale the windows can be shown at (a number from "
       "0.01 to 100)"},
      {"QT_SCALE_FACTOR nan",
       {},
       {{"QT_SCALE_FACTOR", "nan"}},
       nullptr,
       1,
       "tarvolo: QT_SCALE_FACTOR \"nan\" is no scale the windows can be shown at (a number from "
       "0.01 to 100)"},
      {"an empty -display with DISPLAY set",
       {"-display", ""},
       {},
       nullptr,
       1,
       "tarvolo: cannot open a display (the display name given by -display is empty)"},
      {"a display name with a newline and a terminal's colour sequence",
       {"-display", "\x1b[31m:1\nx"},
       {},
       nullptr,
       1,
       "tarvolo: cannot open the X display \"\\x1b[31m:1\\nx\""},
      {"a hard limit of 10 open files",
       {},
       {},
       "-n 10",
       1,
       "tarvolo: too few open files allowed: the hard limit (ulimit -Hn) is 10, the program "
       "needs 64"},
  };
  for (const Refusal& c : refusals) {
    SCOPED_TRACE(c.name);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : c.set) {
      environment.insert(name, value);
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    if (c.openFiles != nullptr) {
      program.start(QStringLiteral("sh"),
                    QStringList{QStringLiteral("-c"),
                                QStringLiteral("ulimit %1 && exec \"$0\" \"$@\"")
                                    .arg(QString::fromLatin1(c.openFiles)),
                                QStringLiteral(TARVOLO_BINARY)} +
                        c.arguments);
    } else {
      program.start(QStringLiteral(TARVOLO_BINARY), c.arguments);
    }
    if (!program.waitForFinished(10000)) {
      ADD_FAILURE() << "still running";
      program.kill();
      program.waitForFinished();
      continue;
    }
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), c.status);
    EXPECT_EQ(program.readAllStandardError().toStdString(), c.expectedLine + "\n");
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), "");
  }
}

// A shell's soft limit of 10 open files under a higher hard limit: the program raises it and
// starts as always (before, the start-up box stayed blank, waiting for ever).
TEST(DisplayEndToEnd, ASoftLimitOfTenOpenFilesIsRaisedAndTheProgramStarts) {
  QProcess program;
  // A runtime directory of its own, as a desktop session gives (else Qt warns of its lack).
  const QTemporaryDir runtime;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("ulimit -Sn 10 && exec \"$0\""),
                 QStringLiteral(TARVOLO_BINARY)});
  ASSERT_TRUE(program.waitForStarted());
  const std::string box = waitForWindow("^Tarvolo$");
  ASSERT_FALSE(box.empty()) << "no start-up box";
  ASSERT_EQ(run("xdotool windowfocus --sync " + box + " && xdotool key Return"), 0);
  const std::string window = waitForWindow(" fps$");
  ASSERT_FALSE(window.empty()) << "the main window never showed the frame rate";
  requestClose(window);
  ASSERT_TRUE(program.waitForFinished(20000)) << "still running after the close request";
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_EQ(program.readAllStandardError().toStdString(), "");
}

// A runtime directory that is not set, empty, or open to others (mode 0755): the program needs
// none on X11, and starts, flies and ends as always without a word from Qt about it.
TEST(DisplayEndToEnd, ARuntimeDirectoryUnsetEmptyOrOpenToOthersStartsWithoutALine) {
  const QTemporaryDir open;
  ASSERT_TRUE(open.isValid());
  ASSERT_TRUE(QFile::setPermissions(
      open.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                       QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                       QFileDevice::ExeOther));
  struct Row {
    const char* name;
    std::optional<QString> runtime;  // unset: none
  };
  for (const Row& row :
       {Row{"unset", std::nullopt}, Row{"empty", QString()}, Row{"mode 0755", open.path()}}) {
    SCOPED_TRACE(row.name);
    // Qt falls back on a directory of its own under the temporary directory: this one goes.
    const QTemporaryDir temporary;
    QProcessEnvironment environment = programEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    if (row.runtime) {
      environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), *row.runtime);
    }
    tarvolo::RunningProgram program(environment, {}, QProcess::SeparateChannels);
    ASSERT_FALSE(program.window().empty())
        << "the main window never showed: " << program.process.readAllStandardError().toStdString();
    requestClose(program.window());
    ASSERT_TRUE(program.process.waitForFinished(20000)) << "still running after the close request";
    EXPECT_EQ(program.process.exitCode(), 0);
    EXPECT_EQ(program.process.readAllStandardError().toStdString(), "");
  }
}

/// An X server of its own for one test, with `options` (a screen, an authorization file,
/// -noreset where the test is not about what the server does when its last client leaves).
class OddXServer {
 public:
  explicit OddXServer(const QStringList& options) {
    const QString numberFile = directory_.filePath(QStringLiteral("display"));
    server_.start(
        QStringLiteral("sh"),
        QStringList{QStringLiteral("-c"),
                    QStringLiteral("exec Xvfb -displayfd 3 -nolisten tcp \"$@\" 3>\"$0\""),
                    numberFile} +
            options);
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         name_.isEmpty() && std::chrono::steady_clock::now() < deadline;) {
      QFile file(numberFile);
      if (file.open(QIODevice::ReadOnly)) {
        const QString number = QString::fromLatin1(file.readAll()).trimmed();
        if (!number.isEmpty()) {
          name_ = QStringLiteral(":") + number;
        }
      }
      if (name_.isEmpty()) {
        QThread::msleep(20);
      }
    }
  }
  ~OddXServer() {
    server_.terminate();
    server_.waitForFinished();
  }
  /// The display name, e.g. ":12"; empty when the server did not start.
  const QString& name() const { return name_; }
  QString path(const char* file) const { return directory_.filePath(QString::fromLatin1(file)); }

 private:
  QTemporaryDir directory_;
  QProcess server_;
  QString name_;
};

/// The program on `display` with `environment` added; ends within 10 s or fails.
void expectOneLine(const QString& display, const std::vector<std::pair<QString, QString>>& set,
                   const std::string& expectedLine) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display);
  for (const auto& [name, value] : set) {
    environment.insert(name, value);
  }
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(TARVOLO_BINARY), {});
  if (!program.waitForFinished(10000)) {
    program.kill();
    program.waitForFinished();
    FAIL() << "still running";
  }
  EXPECT_EQ(program.exitCode(), 1);
  EXPECT_EQ(program.readAllStandardError().toStdString(), expectedLine + "\n");
}

// Before, libxcb's two lines of the server's refusal came before the program's own.
TEST(DisplayEndToEnd, AServerThatRefusesAuthorizationGivesOneLineWithItsReason) {
  QTemporaryDir directory;
  const QString cookies = directory.filePath(QStringLiteral("server-cookies"));
  ASSERT_EQ(QProcess::execute(
                QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("xauth -q -f \"$0\" add :0 . $(mcookie) 2>/dev/null"), cookies}),
            0);
  OddXServer server({QStringLiteral("-noreset"), QStringLiteral("-auth"), cookies});
  ASSERT_FALSE(server.name().isEmpty()) << "Xvfb did not start";
  expectOneLine(server.name(),
                {{QStringLiteral("XAUTHORITY"), directory.filePath(QStringLiteral("none"))}},
                "tarvolo: cannot open the X display \"" + server.name().toStdString() +
                    "\" (Authorization required, but no authorization protocol specified)");
}

// Before, 157 lines of QPainter's complaints, the program's own line among them, or none.
TEST(DisplayEndToEnd, AnEightBitScreenGivesOneLine) {
  OddXServer server({QStringLiteral("-noreset"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("640x480x8")});
  ASSERT_FALSE(server.name().isEmpty()) << "Xvfb did not start";
  expectOneLine(server.name(), {},
                "tarvolo: the screen shows 8 bits a pixel; the program's windows need 15 or more");
}

// An X server that resets when its last client leaves (Xvfb's default, a server started by
// xinit, a kiosk): the display check's connection stays until Qt has its own, so the server
// never resets under Qt. Before, about 1 start in 5 on a fresh server ended with Qt's line of
// a display it could not connect to. The program then shows its start-up box and waits for a
// person; no client of the test's touches the server, which would keep it from resetting.
TEST(DisplayEndToEnd, AServerThatResetsWhenItsLastClientLeavesStartsTheProgramEveryTime) {
  for (int start = 0; start < 15; ++start) {
    SCOPED_TRACE("start " + std::to_string(start + 1));
    const OddXServer server({});
    ASSERT_FALSE(server.name().isEmpty()) << "no X server";
    QProcessEnvironment environment = programEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), server.name());
    environment.remove(QStringLiteral("XAUTHORITY"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TARVOLO_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());
    // A failed connection ends the program within a fraction of a second.
    EXPECT_FALSE(program.waitForFinished(1200)) << "ended with " << program.exitCode() << ": "
                                                << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.readAllStandardError().toStdString(), "");
    program.kill();
    program.waitForFinished();
  }
}

/// Whether the root window of the X display `name` carries `kResetMark` as its WM_NAME: a
/// property of the root lasts until the server resets.
constexpr char kResetMark[] = "not reset";
bool rootMarked(const QString& name) {
  xcb_connection_t* connection = xcb_connect(name.toLatin1().constData(), nullptr);
  bool marked = false;
  if (xcb_connection_has_error(connection) == 0) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64),
        nullptr);
    if (reply != nullptr) {
      const auto* value = static_cast<const char*>(xcb_get_property_value(reply));
      marked = std::string(value, static_cast<std::size_t>(xcb_get_property_value_length(reply))) ==
               kResetMark;
      free(reply);
    }
  }
  xcb_disconnect(connection);
  return marked;
}

// The same, step by step: the check's connection to a server that resets when its last client
// leaves stays open, so the server keeps its state, until the program lets it go (once Qt has
// its own). Before, the check disconnected at once and the server reset under Qt.
TEST(DisplayEndToEnd, TheDisplayChecksConnectionStaysUntilQtHasItsOwn) {
  const OddXServer server({});
  ASSERT_FALSE(server.name().isEmpty()) << "no X server";
  xcb_connection_t* marker = xcb_connect(server.name().toLatin1().constData(), nullptr);
  ASSERT_EQ(xcb_connection_has_error(marker), 0);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(marker)).data->root;
  xcb_change_property(marker, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      sizeof kResetMark - 1, kResetMark);
  free(xcb_get_input_focus_reply(marker, xcb_get_input_focus(marker), nullptr));  // it arrived

  ASSERT_TRUE(tarvolo::systemDisplayProbe().canOpenX(server.name().toStdString()));
  xcb_disconnect(marker);  // the check's connection is the last one now
  EXPECT_TRUE(rootMarked(server.name())) << "the server reset after the check";

  tarvolo::releaseProbedDisplay();
  bool reset = false;
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       !reset && std::chrono::steady_clock::now() < deadline;) {
    reset = !rootMarked(server.name());
  }
  EXPECT_TRUE(reset) << "the check's connection was not let go";
}

// Qt takes --display as -display; so does the display check, from the same reading of the
// command line. Before, DISPLAY unset and --display given said "DISPLAY is not set".
TEST(DisplayEndToEnd, TwoDashesNameTheDisplayAsOne) {
  QProcessEnvironment environment = programEnvironment();
  const QString display = environment.value(QStringLiteral("DISPLAY"));
  ASSERT_FALSE(display.isEmpty());
  environment.remove(QStringLiteral("DISPLAY"));
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(TARVOLO_BINARY), {QStringLiteral("--display"), display});
  ASSERT_TRUE(program.waitForStarted());
  const std::string box = waitForWindow("^Tarvolo$");
  EXPECT_FALSE(box.empty()) << "no start-up box: " << program.readAllStandardError().toStdString();
  program.kill();
  program.waitForFinished();
  EXPECT_EQ(program.readAllStandardError().toStdString(), "");
}

}  // namespace
