// Another X client resizes the real program's main window far beyond any screen.
#include "help/frm_help.h"
#include "tests/e2e/running_program.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QThread>

#include <algorithm>
#include <chrono>

namespace tarvolo {

namespace {

constexpr long long kMemoryCeiling = 1LL << 30;  // 1 GiB
// How long the program is watched after the request; unbounded, it grew by about 0.7 GB
// a second.
constexpr std::chrono::seconds kWatch{3};

TEST(WindowSizeEndToEnd, AHugeResizeRequestKeepsMemoryBoundedAndTheLoopRunning) {
  RunningProgram program;
  ASSERT_FALSE(program.window().empty()) << "the main window never showed";
  ASSERT_EQ(run("xdotool windowsize " + program.window() + " 65535 65535"), 0);

  long long peak = 0;
  bool captionChanged = false;
  const std::string caption = output("xdotool getwindowname " + program.window());
  const auto end = std::chrono::steady_clock::now() + kWatch;
  while (std::chrono::steady_clock::now() < end && program.process.state() == QProcess::Running) {
    peak = std::max(peak, program.residentBytes());
    captionChanged =
        captionChanged || output("xdotool getwindowname " + program.window()) != caption;
    QThread::msleep(20);
  }
  ASSERT_EQ(program.process.state(), QProcess::Running);
  EXPECT_LT(peak, kMemoryCeiling) << "resident memory reached " << peak / (1 << 20) << " MiB";
  EXPECT_TRUE(captionChanged) << "the frame-rate caption stood still";
  const QRect place = windowGeometry(program.window());
  EXPECT_LT(place.width(), 65535);
  EXPECT_LT(place.height(), 65535);

  requestClose(program.window());
  ASSERT_TRUE(program.process.waitForFinished(5000)) << "still running after the close request";
  EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.process.exitCode(), 0);
}

TEST(WindowSizeEndToEnd, TheHelpWindowTakesItsFixedSizeBackAfterAHugeResizeRequest) {
  help::frmHelp help;
  help.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
  const QSize fixed = help.size();
  const std::string window = std::to_string(help.winId());
  ASSERT_EQ(run("xdotool windowsize " + window + " 65535 65535"), 0);
  // The request reaches Qt as a resize; the window then asks for its own size back.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return windowGeometry(window).size() == fixed && help.size() == fixed;
  })) << "the help window is "
      << windowGeometry(window).width() << " x " << windowGeometry(window).height();
}

}  // namespace

}  // namespace tarvolo
