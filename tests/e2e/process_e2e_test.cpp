// SPDX-License-Identifier: MIT
// What the real program does as a process: a signal ends it at once, and it leaves no file
// of its own behind but the last flight.
#include "tests/e2e/running_program.h"
#include "tests/support/private_display.h"
#include "tests/support/shell_commands.h"
#include "tests/support/test_environment.h"
#include "tests/support/x_windows.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace tarvolo {

namespace {

constexpr int kEndWaitMs = 5000;
/// The program's wait for standard error to take its line, milliseconds (process/fatal_report.h).
constexpr int kStandardErrorWaitMs = 2000;

TEST(ProcessEndToEnd, ATerminatingSignalEndsTheProgramAtOnce) {
  // Each signal needs a program of its own, since the one before has ended by then.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    RunningProgram program;
    ASSERT_FALSE(program.window().empty()) << "the main window never showed";
    ::kill(static_cast<pid_t>(program.process.processId()), signal);
    ASSERT_TRUE(program.process.waitForFinished(kEndWaitMs)) << "still running after the signal";
    // QProcess reports death by a signal as CrashExit. A handler that cleaned up and exited would
    // give NormalExit, whatever its status.
    EXPECT_EQ(program.process.exitStatus(), QProcess::CrashExit) << "the signal was caught";
  }
}

// Mesa's shader cache, which the OpenGL driver keeps under ~/.cache whatever the program
// does: mesa_shader_cache_db (Mesa 25) and mesa_shader_cache (Mesa 22, after a longer
// flight). It is the driver's, not the program's.
// The session bus's address, which dbus-launch (Debian's dbus-x11) writes under ~/.dbus when
// Qt asks for a session bus on an X display that has none: D-Bus's, not the program's.
bool isDBusAutolaunch(const std::string& path) {
  return path == ".dbus" || path.starts_with(".dbus/");
}

bool isMesasCache(const std::string& path) {
  for (const std::string_view cache : {".cache/mesa_shader_cache", ".cache/mesa_shader_cache_db"}) {
    if (path == cache || path.starts_with(std::string(cache) + "/")) {
      return true;
    }
  }
  return false;
}

/// The files and directories under `directory`, as paths relative to it, sorted; ".cache"
/// and Mesa's cache in it, and D-Bus's autolaunch files, are left out.
std::vector<std::string> filesUnder(const QString& directory) {
  std::vector<std::string> files;
  const QDir top(directory);
  QDirIterator it(directory, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const std::string path = top.relativeFilePath(it.next()).toStdString();
    if (path != ".cache" && !isMesasCache(path) && !isDBusAutolaunch(path)) {
      files.push_back(path);
    }
  }
  std::ranges::sort(files);
  return files;
}

TEST(ProcessEndToEnd, AFlightWritesNoFileOfItsOwnButTheLastFlight) {
  QTemporaryDir home;
  QTemporaryDir work;
  ASSERT_TRUE(home.isValid() && work.isValid());
  QProcessEnvironment environment = programEnvironment();
  environment.insert(QStringLiteral("HOME"), home.path());
  for (const char* name :
       {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    environment.remove(QString::fromLatin1(name));
  }
  {
    RunningProgram program(environment, work.path());
    ASSERT_FALSE(program.window().empty()) << "the main window never showed";
    ASSERT_EQ(run("xdotool key --window " + program.window() + " Home Home Up"), 0);
    requestClose(program.window());
    ASSERT_TRUE(program.process.waitForFinished(kEndWaitMs));
    EXPECT_EQ(program.process.exitCode(), 0);
  }
  // The last flight, and nothing else.
  EXPECT_EQ(filesUnder(home.path()),
            (std::vector<std::string>{".local", ".local/state", ".local/state/tarvolo",
                                      ".local/state/tarvolo/last-flight.tvf"}));
  EXPECT_EQ(filesUnder(work.path()), std::vector<std::string>());
}

TEST(ProcessEndToEnd, TheXServerGoingAwayInFlightEndsTheProgramWithOneLineAndStatusOne) {
  // The program gets an X server of its own, which the test can end without ending its
  // own connection.
  auto server = std::make_unique<PrivateDisplay>();
  const std::string testDisplay = std::getenv("DISPLAY");
  QProcessEnvironment environment = programEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(server->name()));
  setenv("DISPLAY", server->name().c_str(), 1);  // for the xdotool commands
  RunningProgram program(environment, {}, QProcess::ForwardedOutputChannel);
  setenv("DISPLAY", testDisplay.c_str(), 1);
  ASSERT_FALSE(program.window().empty()) << "the main window never showed";

  server.reset();
  ASSERT_TRUE(program.process.waitForFinished(kEndWaitMs)) << "still running without its display";
  EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit) << "ended by a signal";
  EXPECT_EQ(program.process.exitCode(), 1);
  // Qt's own notice, should the environment name no runtime directory, is not the program's.
  const QString errors =
      QString::fromLocal8Bit(withoutQtsRuntimeNotice(program.process.readAllStandardError()));
  EXPECT_TRUE(errors.startsWith(QStringLiteral("tarvolo: ")) &&
              errors.count(QLatin1Char('\n')) == 1 && errors.endsWith(QLatin1Char('\n')))
      << errors.toStdString() << "(" << errors.size() << " characters)";
}

// Standard error a pipe that is full and that nobody reads: the line that says why the program
// ends finds no room, and the program still ends, within its wait for standard error.
TEST(ProcessEndToEnd, TheXServerGoingAwayWithStandardErrorAFullPipeStillEndsTheProgram) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  const std::string block(4096, 'x');
  while (::write(ends[1], block.data(), block.size()) > 0) {
  }
  ASSERT_EQ(::fcntl(ends[1], F_SETFL, 0), 0);  // blocking, as a standard error is
  auto server = std::make_unique<PrivateDisplay>();
  const std::string testDisplay = std::getenv("DISPLAY");
  QProcessEnvironment environment = programEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(server->name()));
  setenv("DISPLAY", server->name().c_str(), 1);
  const int fullPipe = ends[1];
  RunningProgram program(environment, {}, QProcess::ForwardedChannels,
                         [fullPipe] { ::dup2(fullPipe, STDERR_FILENO); });
  setenv("DISPLAY", testDisplay.c_str(), 1);
  ::close(ends[1]);
  ASSERT_FALSE(program.window().empty()) << "the main window never showed";

  server.reset();
  const bool ended = program.process.waitForFinished(kEndWaitMs + 2 * kStandardErrorWaitMs);
  ::close(ends[0]);  // unblocks a program still writing, so that it can be reaped
  ASSERT_TRUE(ended) << "still running without its display, standard error full";
  EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit) << "ended by a signal";
  EXPECT_EQ(program.process.exitCode(), 1);
}

}  // namespace

}  // namespace tarvolo
