// SPDX-License-Identifier: MIT
// The real program started where it cannot show a window: it ends at once with one line.
#include "tests/support/private_display.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

struct Case {
  const char* name;
  std::vector<std::pair<QString, QString>> set;
  std::string expectedLine;
};

// An X display number that no server holds on this machine.
QString deadDisplay() {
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

}  // namespace
