// SPDX-License-Identifier: MIT
// The main window where nobody can see it: unmapped with no window manager, or on another
// virtual desktop under openbox. The loop goes on stepping without rendering, at about one
// tick per refresh, and its native window destroyed by another client ends the program.
#include "tests/e2e/live_window.h"
#include "tests/e2e/running_program.h"
#include "tests/e2e/window_manager.h"
#include "tests/support/named_child.h"
#include "tests/support/readouts.h"
#include "tests/support/shell_commands.h"
#include "tests/support/test_environment.h"
#include "tests/support/x_windows.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QLabel>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QThread>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>

namespace tarvolo {

namespace {

// The most of one core a program that cannot be seen may use; rendering, it used 6 to 8.
#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's checks make each waiting tick several times dearer; a program that
// renders unseen still takes whole cores.
constexpr double kUnseenCoreShare = 0.25;
#else
constexpr double kUnseenCoreShare = 0.05;
#endif
constexpr int kUnseenTicks = 30;
constexpr double kThrust = 0.5;

struct WayToHide {
  const char* name;
  bool windowManager;
  const char* hide;  // xdotool command; %1 is the main window's id
  const char* show;
  const char* hidden;  // what xwininfo says of the window once hidden
};

const WayToHide kWaysToHide[] = {
    {"UnmappedWithoutAWindowManager", false, "xdotool windowunmap --sync %1",
     "xdotool windowmap --sync %1", "IsUnMapped"},
    // The person switches to another desktop; the window stays on the first one.
    {"OnAnotherDesktopUnderOpenbox", true, "xdotool set_desktop 1", "xdotool set_desktop 0",
     "IsUnMapped"},
};

bool waitForMapState(const std::string& window, const char* state) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (hasMapState(window, state)) {
      return true;
    }
    QThread::msleep(20);
  }
  return false;
}

class UnseenTest : public MaybeUnderOpenbox<WayToHide> {};

TEST_P(UnseenTest, TicksStepTheFlightWithoutRenderingAtAboutOneARefresh) {
  const WayToHide& way = GetParam();
  LiveWindow live;
  ASSERT_TRUE(live.start());
  const std::string window = std::to_string(live.form->winId());
  live.form->state().thrust = kThrust;
  ASSERT_TRUE(live.tickUntil([&] { return live.form->canvasControl().framesRendered() > 0; }));

  ASSERT_EQ(live.runTicking(windowCommand(way.hide, window)), 0);
  ASSERT_TRUE(live.tickUntil([&] { return !live.form->windowHandle()->isExposed(); }))
      << "Qt never saw the window hidden";
  const std::uint64_t frames = live.form->canvasControl().framesRendered();
  live.ticks(1);
  const double z = readoutNumber(namedChild<QLabel>(*live.form, "Label3"), "Z:");
  const auto start = std::chrono::steady_clock::now();
  live.ticks(kUnseenTicks);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(live.form->canvasControl().framesRendered(), frames)
      << "rendered while nobody could see it";
  EXPECT_GE(elapsed, kUnseenTicks * canvas::kHiddenWait) << "ticks did not wait for a refresh";
  // The aircraft flies on: each tick moves it forward by the thrust.
  EXPECT_NEAR(readoutNumber(namedChild<QLabel>(*live.form, "Label3"), "Z:") - z,
              kUnseenTicks * kThrust, 0.01);

  ASSERT_EQ(live.runTicking(windowCommand(way.show, window)), 0);
  EXPECT_TRUE(live.tickUntil([&] { return live.form->canvasControl().framesRendered() > frames; }))
      << "no frame once the window could be seen again";
}

TEST_P(UnseenTest, TheProgramUsesLittleProcessorTime) {
  const WayToHide& way = GetParam();
  RunningProgram program;
  ASSERT_FALSE(program.window().empty()) << "the main window never showed";
  ASSERT_EQ(run(windowCommand(way.hide, program.window())), 0);
  ASSERT_TRUE(waitForMapState(program.window(), way.hidden));
  const double share = program.coreShareOver(2.0);
  EXPECT_LT(share, kUnseenCoreShare) << "used " << share * 100 << " % of a core";
  std::printf("core share while hidden (%s): %.2f %%\n", way.name, share * 100);
  ASSERT_EQ(program.process.state(), QProcess::Running);
}

void PrintTo(const WayToHide& way, std::ostream* out) { *out << way.name; }

INSTANTIATE_TEST_SUITE_P(Hidden, UnseenTest, ::testing::ValuesIn(kWaysToHide),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(UnseenEndToEnd, AnotherClientDestroyingTheMainWindowEndsTheProgramWithStatusZero) {
  RunningProgram program;
  ASSERT_FALSE(program.window().empty()) << "the main window never showed";
  ASSERT_EQ(run("xdotool windowclose " + program.window()), 0);
  ASSERT_TRUE(program.process.waitForFinished(5000))
      << "still running after its window was destroyed";
  EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.process.exitCode(), 0);
}

/// The first child of the X window `window` (the view's own window in the main window), as
/// xwininfo lists it; empty when it has none.
std::string firstChild(const std::string& window) {
  return output("xwininfo -children -id " + window +
                " 2>/dev/null | awk '/child/{f=1;next} f&&/0x/{print $1; exit}'");
}

// Another client destroys the view's own window (the first child of the main window), at
// once as the window shows and twice more: the view is made again and drawn, the caption
// counts frames, and nothing is written on standard error.
TEST(UnseenEndToEnd, AnotherClientDestroyingTheViewsWindowHasItMadeAgain) {
  RunningProgram program(programEnvironment(), {}, QProcess::SeparateChannels);
  ASSERT_FALSE(program.window().empty()) << "the main window never showed";
  const QRect place = windowGeometry(program.window());
  // High in the view, where the sky is: right of the 104-pixel column, under the menu bar.
  const QPoint sky = place.topLeft() + QPoint(104 + (place.width() - 104) / 2, 40);
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    std::string view;
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         view.empty() && std::chrono::steady_clock::now() < deadline;) {
      view = firstChild(program.window());
    }
    ASSERT_FALSE(view.empty()) << "the main window has no child window";
    ASSERT_EQ(run("xdotool windowclose " + view), 0);
    const auto destroyed = std::chrono::steady_clock::now();
    bool drawn = false;
    std::string again;
    std::string caption;
    for (const auto deadline = destroyed + std::chrono::seconds(10);
         !drawn && std::chrono::steady_clock::now() < deadline;) {
      again = firstChild(program.window());
      caption = output("xdotool getwindowname " + program.window());
      // The rate is counted over the last second: a dead view reads 0 by then.
      drawn = !again.empty() && again != view && screenPixel(sky) == QColor(0, 255, 255) &&
              std::chrono::steady_clock::now() - destroyed > std::chrono::milliseconds(1500) &&
              std::atof(caption.c_str()) > 0;
      QThread::msleep(20);
    }
    EXPECT_TRUE(drawn) << "after its window was destroyed the view is not drawn again (child "
                       << again << ", the caption \"" << caption << "\")";
    ASSERT_EQ(program.process.state(), QProcess::Running);
  }
  requestClose(program.window());
  ASSERT_TRUE(program.process.waitForFinished(5000));
  EXPECT_EQ(program.process.exitCode(), 0);
  EXPECT_EQ(program.process.readAllStandardError().toStdString(), "");
}

}  // namespace

}  // namespace tarvolo
