// SPDX-License-Identifier: MIT
// The real program from start to close, on a private X server.
#include "tests/e2e/window_manager.h"
#include "tests/support/shell_commands.h"
#include "tests/support/test_environment.h"
#include "tests/support/x_windows.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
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

/// Polls `done` until it holds or `kScreenWait` passes; true if it held.
bool waitFor(const std::function<bool()>& done) {
  for (const auto deadline = std::chrono::steady_clock::now() + kScreenWait;
       std::chrono::steady_clock::now() < deadline;) {
    if (done()) {
      return true;
    }
    QThread::msleep(20);
  }
  return done();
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

// Over ssh or on a minimal system the locale is C, whose characters are not UTF-8: the
// program starts, flies and ends without a word on standard error (Qt 6.8 would warn).
TEST(StartupEndToEnd, UnderTheCLocaleAFlightSaysNothing) {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"LANG", "LANGUAGE", "LC_CTYPE", "LC_NUMERIC", "LC_MESSAGES"}) {
    environment.remove(QString::fromLatin1(name));
  }
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(TARVOLO_BINARY), {});
  ASSERT_TRUE(program.waitForStarted());
  const std::string box = waitForWindow("^Tarvolo$");
  ASSERT_FALSE(box.empty()) << "no start-up message box";
  ASSERT_EQ(dismiss(box), 0);
  const std::string window = waitForWindow(" fps$");
  ASSERT_FALSE(window.empty()) << "the main window never showed the frame rate";
  ASSERT_EQ(run("xdotool key --window " + window + " Home Home"), 0);
  requestClose(window);
  ASSERT_TRUE(program.waitForFinished(kExitWaitMs)) << "still running after the close request";
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_EQ(program.readAllStandardError().toStdString(), "");
}

/// What another client does to the start-up box.
struct BoxLost {
  const char* name;
  bool windowManager;
  const char* command;  // xdotool command; %1 is the box's id
  bool destroys;        // the box's native window is gone afterwards
};

const BoxLost kBoxLost[] = {
    {"DestroyedWithoutAWindowManager", false, "xdotool windowclose %1", true},
    {"DestroyedUnderOpenbox", true, "xdotool windowclose %1", true},
    {"UnmappedWithoutAWindowManager", false, "xdotool windowunmap --sync %1", false},
    {"UnmappedUnderOpenbox", true, "xdotool windowunmap --sync %1", false},
};

void PrintTo(const BoxLost& way, std::ostream* out) { *out << way.name; }

class BoxLostTest : public MaybeUnderOpenbox<BoxLost> {};

// Destroyed, the box counts as dismissed and the main window opens; unmapped, the box is
// shown again and waits for its answer. Before, the program waited for ever with no window.
TEST_P(BoxLostTest, DestroyedIsDismissedAndUnmappedIsShownAgain) {
  const BoxLost& way = GetParam();
  QProcess program;
  program.setProcessChannelMode(QProcess::SeparateChannels);
  program.setProcessEnvironment(programEnvironment());
  program.start(QStringLiteral(TARVOLO_BINARY), {});
  ASSERT_TRUE(program.waitForStarted());
  const std::string box = waitForWindow("^Tarvolo$");
  ASSERT_FALSE(box.empty()) << "no start-up message box";
  ASSERT_TRUE(waitFor([&] { return hasMapState(box, "IsViewable"); }));
  ASSERT_EQ(run(windowCommand(way.command, box)), 0);
  if (way.destroys) {
    ASSERT_TRUE(waitFor(
        [&] { return output("xwininfo -id " + box + " >/dev/null 2>&1 || echo gone") == "gone"; }));
  } else {
    EXPECT_TRUE(waitFor([&] { return hasMapState(box, "IsViewable"); }))
        << "the box stayed unmapped";
    EXPECT_TRUE(output("xdotool search --onlyvisible --name 'by Quellan|fps$'").empty())
        << "an unmapped box is no answer";
    ASSERT_EQ(dismiss(box), 0);
  }
  const std::string window = waitForWindow(" fps$");
  ASSERT_FALSE(window.empty()) << "the main window never showed the frame rate";
  requestClose(window);
  ASSERT_TRUE(program.waitForFinished(kExitWaitMs)) << "still running after the close request";
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_EQ(program.readAllStandardError().toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(, BoxLostTest, ::testing::ValuesIn(kBoxLost),
                         [](const auto& row) { return std::string(row.param.name); });

/// A start whose OpenGL driver fails: how it is made to fail, and what its one line says.
struct DriverFailure {
  const char* name;
  const char* variable;  // set in the program's environment, with `value`
  const char* value;
  const char* limit;  // a shell `ulimit` before the program, or nothing
  std::vector<const char*> says;
  std::vector<const char*> saysOneOf;  // at least one of these, or nothing
};

const DriverFailure kDriverFailures[] = {
    {"AMissingOpenGLVersion", "MESA_GL_VERSION_OVERRIDE", "2.1", nullptr, {"OpenGL", "3.3"}, {}},
    // Too little address space for the driver's libraries: Mesa cannot load it, and the
    // line says so rather than that no driver exists. Mesa 22 says "failed to load driver";
    // under Qt 6.8 Qt itself gives up ("Could not initialize GLX") after its own remarks.
    {"ADriverThatCannotBeLoaded",
     nullptr,
     nullptr,
     "ulimit -v 400000",
     {"OpenGL", "3.3", "the driver reported"},
     {"failed to load driver", "Could not initialize GLX"}},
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

    // The driver loads while the start-up box is up. A failure the canvas reports comes after
    // the box, on standard error and in a message box, which waits for a person; a fatal
    // message of Qt's own ends the process at once, with the line only, box or no box.
    // QProcess sees the end only in one of its waits.
    const auto ended = [&](int waitMs) {
      return program.state() == QProcess::NotRunning || program.waitForFinished(waitMs);
    };
    std::string box;
    for (const auto deadline = std::chrono::steady_clock::now() + kScreenWait;
         box.empty() && !ended(50) && std::chrono::steady_clock::now() < deadline;) {
      box = waitForWindow("^Tarvolo$", 0.1);
    }
    if (!box.empty()) {
      dismiss(box);  // fails when the process ended meanwhile
    }
    QByteArray errors;
    for (int i = 0; i < 200 && !(errors.contains("tarvolo:") && errors.endsWith('\n')) && !ended(0);
         ++i) {
      program.waitForReadyRead(50);
      errors += program.readAllStandardError();
    }
    errors += program.readAllStandardError();
    if (!withoutQtsRuntimeNotice(errors).startsWith("tarvolo: Qt could not go on: ")) {
      ASSERT_FALSE(box.empty()) << "no start-up message box";
      const std::string errorBox = waitForWindow("^Tarvolo$");
      ASSERT_FALSE(errorBox.empty()) << "no error message box";
      ASSERT_EQ(dismiss(errorBox), 0);
    }
    ASSERT_TRUE(ended(5000));
    errors += program.readAllStandardError();
    const QByteArray own = withoutQtsRuntimeNotice(errors);
    EXPECT_TRUE(own.startsWith("tarvolo: ") && own.count('\n') == 1 && own.endsWith('\n'))
        << errors.toStdString();
    for (const char* text : failure.says) {
      EXPECT_TRUE(own.contains(text)) << errors.toStdString();
    }
    if (!failure.saysOneOf.empty()) {
      EXPECT_TRUE(std::ranges::any_of(failure.saysOneOf, [&](const char* text) {
        return own.contains(text);
      })) << errors.toStdString();
    }
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(StartupEndToEnd, DriverFailureTest, ::testing::ValuesIn(kDriverFailures),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace

}  // namespace tarvolo
