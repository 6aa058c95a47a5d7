// SPDX-License-Identifier: MIT
// The real program from start to close, on a private X server.
#include "tests/support/private_display.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace tarvolo {

namespace {

// Channel tolerance for colours read back from the software renderer.
constexpr int kColorTolerance = 8;

// How long the screen may take to show the first frame, and the program to end once asked.
constexpr std::chrono::seconds kScreenWait{20};
constexpr int kExitWaitMs = 20000;

const QColor kSky(0, 255, 255);

bool closeTo(QColor actual, QColor expected) {
  return std::abs(actual.red() - expected.red()) <= kColorTolerance &&
         std::abs(actual.green() - expected.green()) <= kColorTolerance &&
         std::abs(actual.blue() - expected.blue()) <= kColorTolerance;
}

// Presses Return in the message box, as a person dismisses it.
int dismiss(const std::string& box) {
  return run("xdotool windowfocus --sync " + box + " && xdotool key Return");
}

TEST(StartupEndToEnd, MessageBoxThenTheSkyThenCloseEndsWithStatusZero) {
  QProcess program;
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.setProcessEnvironment(programEnvironment());
  program.start(QStringLiteral(TARVOLO_BINARY), {});
  ASSERT_TRUE(program.waitForStarted());

  const std::string box = waitForWindow("^Tarvolo$");
  ASSERT_FALSE(box.empty()) << "no start-up message box";
  EXPECT_TRUE(output("xdotool search --onlyvisible --name 'by Quellan|fps$'").empty())
      << "the main window is visible before the message is dismissed";
  ASSERT_EQ(dismiss(box), 0);

  const std::string window = waitForWindow(" fps$");
  ASSERT_FALSE(window.empty()) << "the main window never showed the frame rate";
  const QRect place = windowGeometry(window);
  ASSERT_EQ(place.width(), 755);
  // The client area is the bottom 291 pixels, below the menu bar; the canvas starts at
  // x 104. Its top rows show the sky.
  const QPoint canvasTopLeft = place.bottomLeft() - QPoint(0, 290) + QPoint(104, 0);
  // The caption may change before the first frame reaches the screen: read the pixel until
  // it shows the sky or the wait ends.
  const QPoint skyPixel = canvasTopLeft + QPoint(325, 15);
  QColor sky = screenPixel(skyPixel);
  for (const auto deadline = std::chrono::steady_clock::now() + kScreenWait;
       !closeTo(sky, kSky) && std::chrono::steady_clock::now() < deadline;) {
    QThread::msleep(20);
    sky = screenPixel(skyPixel);
  }
  EXPECT_TRUE(closeTo(sky, kSky)) << sky.name().toStdString();

  requestClose(window);
  ASSERT_TRUE(program.waitForFinished(kExitWaitMs)) << "still running after the close request";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
}

/// A start whose OpenGL driver fails: how it is made to fail, and what its one line says.
struct DriverFailure {
  const char* name;
  const char* variable;  // set in the program's environment, with `value`
  const char* value;
  const char* limit;  // a shell `ulimit` before the program, or nothing
  std::vector<const char*> says;
};

const DriverFailure kDriverFailures[] = {
    {"AMissingOpenGLVersion", "MESA_GL_VERSION_OVERRIDE", "2.1", nullptr, {"OpenGL", "3.3"}},
    // Too little address space for the driver's libraries: Mesa cannot load it, and the
    // line says so rather than that no driver exists.
    {"ADriverThatCannotBeLoaded",
     nullptr,
     nullptr,
     "ulimit -v 400000",
     {"OpenGL", "3.3", "the driver reported", "failed to load driver"}},
};

void PrintTo(const DriverFailure& failure, std::ostream* out) { *out << failure.name; }

class DriverFailureTest : public ::testing::TestWithParam<DriverFailure> {};

// Also where the environment names no runtime directory: Qt then says so on standard
// error itself, and that notice is Qt's, not a second line of the program's.
TEST_P(DriverFailureTest, IsReportedInOneLineAndEndsWithAFailureStatus) {
  const DriverFailure& failure = GetParam();
#if defined(__SANITIZE_ADDRESS__)
  if (failure.limit != nullptr) {
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
  }
#endif
  for (const bool runtimeDirectory : {true, false}) {
    SCOPED_TRACE(runtimeDirectory ? "with a runtime directory" : "without a runtime directory");
    QProcess program;
    QProcessEnvironment environment = programEnvironment();
    if (!runtimeDirectory) {
      environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    }
    if (failure.variable != nullptr) {
      environment.insert(QString::fromLatin1(failure.variable), QString::fromLatin1(failure.value));
    }
    // The program returns from main here; in a sanitizer build the system libraries' leaks
    // would change its status.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    program.setProcessEnvironment(environment);
    const QString binary = QStringLiteral(TARVOLO_BINARY);
    if (failure.limit != nullptr) {
      program.start(
          QStringLiteral("sh"),
          {QStringLiteral("-c"),
           QString::fromLatin1(failure.limit) + QStringLiteral(" && exec \"$0\""), binary});
    } else {
      program.start(binary, {});
    }
    ASSERT_TRUE(program.waitForStarted());

    const std::string box = waitForWindow("^Tarvolo$");
    ASSERT_FALSE(box.empty()) << "no start-up message box";
    ASSERT_EQ(dismiss(box), 0);

    // The error goes to standard error and into a message box, which waits for a person.
    QByteArray errors;
    for (int i = 0; i < 200 && !(errors.contains("tarvolo:") && errors.endsWith('\n')); ++i) {
      program.waitForReadyRead(50);
      errors += program.readAllStandardError();
    }
    const std::string errorBox = waitForWindow("^Tarvolo$");
    ASSERT_FALSE(errorBox.empty()) << "no error message box";
    ASSERT_EQ(dismiss(errorBox), 0);
    ASSERT_TRUE(program.waitForFinished(5000));
    errors += program.readAllStandardError();
    const QByteArray own = withoutQtsRuntimeNotice(errors);
    EXPECT_TRUE(own.startsWith("tarvolo: ") && own.count('\n') == 1 && own.endsWith('\n'))
        << errors.toStdString();
    for (const char* text : failure.says) {
      EXPECT_TRUE(own.contains(text)) << errors.toStdString();
    }
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(StartupEndToEnd, DriverFailureTest, ::testing::ValuesIn(kDriverFailures),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace

}  // namespace tarvolo
