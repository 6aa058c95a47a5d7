// SPDX-License-Identifier: MIT
// The real program from start to close, on a private X server.
#include "tests/e2e/window_manager.h"
#include "tests/support/private_display.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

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
  // A runtime directory of its own, as a desktop session gives (else Qt warns of its lack).
  const QTemporaryDir runtime;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  program.setProcessEnvironment(environment);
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

TEST_P(DriverFailureTest, IsReportedInOneLineAndEndsWithAFailureStatus) {
  const DriverFailure& failure = GetParam();
#if defined(__SANITIZE_ADDRESS__)
  if (failure.limit != nullptr) {
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
  }
#endif
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (failure.variable != nullptr) {
    environment.insert(QString::fromLatin1(failure.variable), QString::fromLatin1(failure.value));
  }
  // The program returns from main here; in a sanitizer build the system libraries' leaks
  // would change its status.
  environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  program.setProcessEnvironment(environment);
  const QString binary = QStringLiteral(TARVOLO_BINARY);
  if (failure.limit != nullptr) {
    program.start(QStringLiteral("sh"),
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
  EXPECT_TRUE(errors.startsWith("tarvolo: ") && errors.count('\n') == 1 && errors.endsWith('\n'))
      << errors.toStdString();
  for (const char* text : failure.says) {
    EXPECT_TRUE(errors.contains(text)) << errors.toStdString();
  }
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 1);
}

INSTANTIATE_TEST_SUITE_P(StartupEndToEnd, DriverFailureTest, ::testing::ValuesIn(kDriverFailures),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace

}  // namespace tarvolo
