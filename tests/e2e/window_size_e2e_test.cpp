// SPDX-License-Identifier: MIT
// Another X client resizes the real program's main window far beyond any screen.
#include "help/frm_help.h"
#include "tests/e2e/running_program.h"
#include "tests/support/shell_commands.h"
#include "tests/support/test_environment.h"
#include "tests/support/x_windows.h"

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

// A drag of the window's corner is a stream of resizes; back at the design size, the
// program holds about what it held before. What is compared is the program's anonymous
// memory once it has settled, before and after (tests/support/resident_memory.h): on a
// loaded machine the pages of the libraries it maps come and go with other processes'
// memory pressure, and its last frames and freed buffers take longer, which neither counts
// against it; the drags are measured from the program's own baseline after a first drag,
// which holds what it takes once. A view's four-sample buffers at the largest size, kept at
// each drag, come to 40 MB a drag. (The heap policy has its own test, heap_policy_test: the
// fragments a wrong one leaves depend on how many sizes the driver drew, fewer on a loaded
// machine.)
constexpr long long kResizeMemorySlack = 20LL << 20;  // 20 MiB
constexpr int kDragSteps = 200;
constexpr int kDrags = 3;

/// A shell loop that resizes `window` from `from` out to `to` and back in `steps` sizes
/// each way, 10 ms apart, as a corner drag does.
std::string dragCommand(const std::string& window, QSize from, QSize to, int steps) {
  const auto size = [&](const std::string& i) {
    return "$((" + std::to_string(from.width()) + " + " +
           std::to_string(to.width() - from.width()) + " * " + i + " / " +
           std::to_string(steps - 1) + ")) $((" + std::to_string(from.height()) + " + " +
           std::to_string(to.height() - from.height()) + " * " + i + " / " +
           std::to_string(steps - 1) + "))";
  };
  const std::string last = std::to_string(steps - 1);
  return "for i in $(seq 0 " + last + ") $(seq " + last + " -1 0); do xdotool windowsize " +
         window + " " + size("i") + "; sleep 0.01; done";
}

/// The program's settled anonymous memory once it has drawn a few frames at its design
/// size: the caption's frame rate has been set again.
long long memoryAtTheDesignSize(RunningProgram& program) {
  const std::string caption = output("xdotool getwindowname " + program.window());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return output("xdotool getwindowname " + program.window()) != caption; }, 10000));
  return program.settledAnonymousBytes();
}

/// Once the window is back at `design` and the program's memory has settled, it lies within
/// the slack of `before`.
void expectMemoryBackAtTheDesignSize(RunningProgram& program, QSize design, long long before) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowGeometry(program.window()).size() == design; }));
  const long long after = program.settledAnonymousBytes();
  ASSERT_GE(after, 0) << "the program's memory could not be read";
  EXPECT_LT(after - before, kResizeMemorySlack)
      << "anonymous memory " << before / (1 << 20) << " MiB before the resizes, "
      << after / (1 << 20) << " MiB back at the design size (resident in all "
      << program.residentBytes() / (1 << 20) << " MiB)";
}

TEST(WindowSizeEndToEnd, CornerDragsOutAndBackGiveTheirMemoryBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine";
#endif
  RunningProgram program;
  ASSERT_FALSE(program.window().empty()) << "the main window never showed";
  const QSize design = windowGeometry(program.window()).size();
  (void)memoryAtTheDesignSize(program);
  // A first drag, out and back, before the measure: what the program takes once and keeps
  // (the driver's code for the sizes and sample counts a loaded machine makes it draw with,
  // its threads' heaps at their working size) is its own baseline, not a leak.
  ASSERT_EQ(run(dragCommand(program.window(), design, QSize(1270, 1000), kDragSteps)), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowGeometry(program.window()).size() == design; }));
  const long long before = program.settledAnonymousBytes();

  // Out to nearly the whole 1280 x 1024 screen of the test server, and back.
  for (int drag = 0; drag < kDrags; ++drag) {
    ASSERT_EQ(run(dragCommand(program.window(), design, QSize(1270, 1000), kDragSteps)), 0);
  }
  ASSERT_EQ(program.process.state(), QProcess::Running);
  expectMemoryBackAtTheDesignSize(program, design, before);
  requestClose(program.window());
  ASSERT_TRUE(program.process.waitForFinished(5000));
}

// A window too large for four samples to keep up is drawn with one; back at the design
// size it is drawn with four again, and what the one-sample view held must go with it.
TEST(WindowSizeEndToEnd, AViewDrawnWithOneSampleWhileLargeGivesItsMemoryBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine";
#endif
  if (!inChildProcess()) {
    runInChildProcess({{"TARVOLO_TEST_SCREEN", "3200x2400x24"}});
    return;
  }
  RunningProgram program;
  ASSERT_FALSE(program.window().empty()) << "the main window never showed";
  const QSize design = windowGeometry(program.window()).size();
  const long long before = memoryAtTheDesignSize(program);

  // At 3000 x 2250 four samples' colour and depth take 216 MB, one sample's 54 MB: the
  // memory rises with the four, then falls when the canvas has gone over to one.
  ASSERT_EQ(run("xdotool windowsize " + program.window() + " 3000 2250"), 0);
  bool fourSamplesSeen = false;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const long long now = program.anonymousBytes() - before;
        fourSamplesSeen = fourSamplesSeen || now > (150LL << 20);
        return fourSamplesSeen && now < (100LL << 20);
      },
      60000))
      << "at 3000 x 2250 the memory never fell back to one sample's: "
      << (program.anonymousBytes() - before) / (1 << 20) << " MiB above the design size's";

  ASSERT_EQ(run("xdotool windowsize " + program.window() + " " + std::to_string(design.width()) +
                " " + std::to_string(design.height())),
            0);
  expectMemoryBackAtTheDesignSize(program, design, before);
  requestClose(program.window());
  ASSERT_TRUE(program.process.waitForFinished(5000));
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
