// SPDX-License-Identifier: MIT
#pragma once
// The real program started on this test process's X server, past its start-up message,
// with what the resource tests read of it: resident memory and processor time.

#include "tests/support/resident_memory.h"
#include "tests/support/shell_commands.h"
#include "tests/support/test_environment.h"
#include "tests/support/x_windows.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace tarvolo {

class RunningProgram {
 public:
  /// Starts the program (in `environment`, by default programEnvironment(); in `directory`
  /// when given) and dismisses its
  /// start-up message; `window()` is then the main
  /// window's X id (empty when it never showed).
  /// `channels` says which of the program's outputs pass into the test's own and which
  /// are kept for process.readAllStandardOutput() and readAllStandardError(); `inChild`,
  /// when given, runs in the program's process before it starts (to hand it other files);
  /// `arguments` go to the program.
  explicit RunningProgram(const QProcessEnvironment& environment = programEnvironment(),
                          const QString& directory = {},
                          QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels,
                          const std::function<void()>& inChild = {},
                          const QStringList& arguments = {}) {
    process.setProcessChannelMode(channels);
    if (inChild) {
      process.setChildProcessModifier(inChild);
    }
    process.setProcessEnvironment(environment);
    if (!directory.isEmpty()) {
      process.setWorkingDirectory(directory);
    }
    process.start(QStringLiteral(TARVOLO_BINARY), arguments);
    started_ = process.waitForStarted();
    if (!started_) {
      return;
    }
    box_ = waitForWindow("^Tarvolo$");
    if (box_.empty() || run("xdotool windowfocus --sync " + box_ + " && xdotool key Return") != 0) {
      return;
    }
    window_ = waitForWindow(" fps$");
  }
  ~RunningProgram() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished();
    }
  }

  /// Whether the program's process started.
  bool started() const { return started_; }
  /// The start-up message's X id (empty when it never showed).
  const std::string& box() const { return box_; }
  const std::string& window() const { return window_; }

  /// Resident memory, bytes (VmRSS).
  long long residentBytes() const { return tarvolo::residentBytes(process.processId()); }
  /// Anonymous resident memory, bytes (RssAnon; see anonymousBytes).
  long long anonymousBytes() const { return tarvolo::anonymousBytes(process.processId()); }
  /// Anonymous resident memory once it has settled, bytes (see settledAnonymousBytes).
  long long settledAnonymousBytes() const {
    return tarvolo::settledAnonymousBytes(process.processId());
  }

  /// Processor time used so far, all threads, user and system, seconds.
  double processorSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(process.processId()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
      if (i == 14) utime = std::stoll(field);
      if (i == 15) {
        stime = std::stoll(field);
        break;
      }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  /// The share of one core the program used over `seconds` of wall time from now.
  double coreShareOver(double seconds) const {
    const double before = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    QProcess::execute(QStringLiteral("sleep"), {QString::number(seconds)});
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return (processorSeconds() - before) / wall;
  }

  QProcess process;

 private:
  bool started_ = false;
  std::string box_;
  std::string window_;
};

}  // namespace tarvolo
