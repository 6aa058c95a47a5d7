// SPDX-License-Identifier: MIT
// Qt's fatal messages and its report of a broken display connection end the process with
// one line and status 1; Qt's other messages during start-up wait for that line.
#include "process/fatal_report.h"

#include "canvas/driver_messages.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <string>

#include <unistd.h>

namespace tarvolo {

namespace {

TEST(FatalReport, AQtFatalMessageEndsWithOneLineAndStatusOne) {
  EXPECT_EXIT(
      {
        installFatalReport();
        qFatal("a fault\nwith more lines");
      },
      ::testing::ExitedWithCode(1), "^tarvolo: Qt could not go on: a fault\n$");
}

// Qt's notes on the runtime directory are left out, held or not; its other lines, also of
// QStandardPaths, pass on.
TEST(FatalReport, QtsNotesOnTheRuntimeDirectoryAreLeftOut) {
  EXPECT_EXIT(
      {
        installFatalReport();
        qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-x'");
        qWarning("a held line");
        platformStarted();
        qWarning(
            "QStandardPaths: wrong permissions on runtime directory /run/x, 0755 instead of 0700");
        qWarning("QStandardPaths: runtime directory '/run/x' is not owned by UID 1, but 0");
        qWarning("QStandardPaths: a line about something else");
        std::fflush(stderr);
        ::_exit(0);
      },
      ::testing::ExitedWithCode(0), "^a held line\nQStandardPaths: a line about something else\n$");
}

TEST(FatalReport, AFatalMessageWhileTheDriverIsLoadingIsNotLostInItsCapture) {
  // Qt 6.8 gives up with a fatal message from inside the context's creation when Mesa
  // cannot load its driver, while the canvas captures what the driver writes.
  EXPECT_EXIT(
      {
        installFatalReport();
        canvas::DriverMessages driverMessages("OpenGL: making a context of version 3.3 core");
        std::fputs("qt.glx: no matching FBConfig\n", stderr);
        std::fputs("qt.glx: no matching FBConfig\nMESA: error: failed to load driver\n", stderr);
        qFatal("Could not initialize GLX");
      },
      ::testing::ExitedWithCode(1),
      "^tarvolo: Qt could not go on: Could not initialize GLX \\(OpenGL: making a context of "
      "version 3\\.3 core; the driver reported: qt\\.glx: no matching FBConfig; MESA: error: "
      "failed to load driver\\)\n$");
}

TEST(FatalReport, AFatalMessageAfterTheDriverLoadedSaysNothingOfIt) {
  EXPECT_EXIT(
      {
        installFatalReport();
        {
          canvas::DriverMessages driverMessages;
          std::fputs("a driver's remark\n", stderr);
          driverMessages.finish(false);
        }
        qFatal("a fault");
      },
      ::testing::ExitedWithCode(1), "^tarvolo: Qt could not go on: a fault\n$");
}

TEST(FatalReport, WarningsBeforeTheStartGoIntoTheFatalLine) {
  EXPECT_EXIT(
      {
        installFatalReport();
        qWarning("could not connect to display :9");
        qFatal(
            "This application failed to start because no Qt platform plugin could be "
            "initialized.\n\nAvailable platform plugins are: xcb.");
      },
      ::testing::ExitedWithCode(1),
      "^tarvolo: Qt could not go on: This application failed to start because no Qt "
      "platform plugin could be initialized\\. \\(could not connect to display :9\\)\n$");
}

TEST(FatalReport, AfterTheStartWarningsPassOnAsQtWritesThem) {
  EXPECT_EXIT(
      {
        installFatalReport();
        qWarning("held until the start");
        platformStarted();
        qWarning("written at once");
        ::_exit(0);
      },
      ::testing::ExitedWithCode(0), "^held until the start\nwritten at once\n$");
}

TEST(FatalReport, QtsReportOfABrokenConnectionEndsWithOneLineAndStatusOne) {
  for (const char* report : {"The X11 connection broke: I/O error (code 1)",
                             "The Wayland connection broke. Did the Wayland compositor die?"}) {
    SCOPED_TRACE(report);
    EXPECT_EXIT(
        {
          installFatalReport();
          platformStarted();
          qWarning("%s", report);
          ::_exit(0);
        },
        ::testing::ExitedWithCode(1),
        std::string("^tarvolo: the connection to the display broke \\(") +
            QRegularExpression::escape(QString::fromLatin1(report)).toStdString() + "\\)\n$");
  }
}

}  // namespace

}  // namespace tarvolo
