// SPDX-License-Identifier: MIT
// F11 on a busy machine: the real program under openbox on the private Xvfb, with busy
// loops on every core beside them, goes into full screen and out again at every one of
// 200 presses. Each toggle makes and destroys X windows, and a release may reach one of
// them, or none of the program's; the press after it must still count. About two minutes;
// it runs alone (its loads would slow the tests beside it), and `ctest -LE load` leaves it
// out.
#include "tests/e2e/running_program.h"
#include "tests/e2e/window_manager.h"
#include "tests/support/shell_commands.h"
#include "tests/support/x_windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvolo {

namespace {

constexpr int kPresses = 200;
// How long one toggle may take on a loaded machine before it counts as lost: far more than
// any toggle took (well under a second at a load of 40).
constexpr std::chrono::seconds kToggleDeadline{15};
// How long the window stays in full screen before the next press, as a player looks at it a
// moment: on a busy machine the canvas changes its sample count there, and the press that
// leaves full screen may come while it does.
constexpr std::chrono::milliseconds kInFullScreen{300};

/// Shell loops that keep a core busy each, as long as this lives.
class BusyLoops {
 public:
  explicit BusyLoops(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execlp("sh", "sh", "-c", "while :; do :; done", static_cast<char*>(nullptr));
        _exit(127);
      }
      if (pid > 0) {
        pids_.push_back(pid);
      }
    }
  }
  ~BusyLoops() {
    for (const pid_t pid : pids_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  BusyLoops(const BusyLoops&) = delete;
  BusyLoops& operator=(const BusyLoops&) = delete;
  std::size_t size() const { return pids_.size(); }

 private:
  std::vector<pid_t> pids_;
};

bool fullScreenState(const std::string& window) {
  return output("xprop -id " + window + " _NET_WM_STATE").find("_NET_WM_STATE_FULLSCREEN") !=
         std::string::npos;
}

/// Waits up to the deadline until `window` has the input focus: the window manager gives it
/// back a moment after each change of state, and a key pressed before goes to whichever
/// window has it then, as it would for a person.
bool waitForFocus(const std::string& window) {
  const auto deadline = std::chrono::steady_clock::now() + kToggleDeadline;
  while (std::chrono::steady_clock::now() < deadline) {
    if (output("xdotool getwindowfocus -f 2>/dev/null") == window) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

/// Waits up to the deadline for the window's full-screen state to become `wanted`.
bool waitForState(const std::string& window, bool wanted) {
  const auto deadline = std::chrono::steady_clock::now() + kToggleDeadline;
  while (std::chrono::steady_clock::now() < deadline) {
    if (fullScreenState(window) == wanted) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return fullScreenState(window) == wanted;
}

TEST(FullScreenUnderLoad, EveryOneOf200F11PressesToggles) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a load test: the normal build runs it, at a speed that keeps the suite short";
#endif
  WindowManager openbox;
  ASSERT_TRUE(openbox.running()) << "openbox did not start";
  RunningProgram program;
  ASSERT_FALSE(program.window().empty()) << "the main window never showed";
  const std::string& window = program.window();
  ASSERT_EQ(run("xdotool windowactivate --sync " + window), 0);
  ASSERT_FALSE(fullScreenState(window));

  const BusyLoops loops(std::max(1u, std::thread::hardware_concurrency()));
  ASSERT_GT(loops.size(), 0u);
  bool fullScreen = false;
  std::vector<int> lost;
  std::vector<int> doubled;  // the state had changed again by the next press
  for (int press = 1; press <= kPresses; ++press) {
    ASSERT_EQ(program.process.state(), QProcess::Running) << "at press " << press;
    if (fullScreenState(window) != fullScreen) {
      doubled.push_back(press - 1);
      fullScreen = !fullScreen;
    }
    ASSERT_TRUE(waitForFocus(window)) << "the window never had the focus back, at press " << press;
    // A press with its release, as a tap of the key: xdotool's key command.
    ASSERT_EQ(run("xdotool key F11"), 0);
    if (waitForState(window, !fullScreen)) {
      fullScreen = !fullScreen;
    } else {
      lost.push_back(press);
    }
    if (fullScreen) {
      std::this_thread::sleep_for(kInFullScreen);
    }
  }
  EXPECT_TRUE(lost.empty()) << lost.size() << " of " << kPresses
                            << " presses changed nothing, the first at press " << lost.front();
  EXPECT_TRUE(doubled.empty()) << doubled.size() << " presses toggled twice, the first press "
                               << doubled.front();
  requestClose(window);
  EXPECT_TRUE(program.process.waitForFinished(10000));
}

}  // namespace

}  // namespace tarvolo
