// SPDX-License-Identifier: MIT
#pragma once
// A private X server for end-to-end tests, so that real key events, focus and screenshots
// never mix with other tests running at the same time.

#include <string>
#include <sys/types.h>

/// A key held on the private X server repeats first after this many milliseconds, then
/// every kAutoRepeatIntervalMs (the X server's usual values, set explicitly).
inline constexpr int kAutoRepeatDelayMs = 660;
inline constexpr int kAutoRepeatIntervalMs = 40;

/// The screen of a test X server: width x height x depth.
inline constexpr const char* kDefaultScreen = "1280x1024x24";
/// The environment variable that sets the screen of a GUI test process's X server
/// (e.g. "2560x2048x24"; kDefaultScreen when unset).
inline constexpr const char* kScreenVariable = "TARVOLO_TEST_SCREEN";

/// Starts Xvfb (96 dots per inch, GLX, the auto-repeat above) on a free display and stops
/// it on destruction.
class PrivateDisplay {
 public:
  /// `screen` is the screen's width x height x depth.
  explicit PrivateDisplay(const std::string& screen = kDefaultScreen);
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  /// The display name, e.g. ":12".
  const std::string& name() const { return name_; }
  /// The X server's process.
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

/// Runs a shell command (it sees the process's DISPLAY); returns its exit status.
int run(const std::string& command);
/// Runs a shell command and returns what it printed, without the final newline.
std::string output(const std::string& command);

#include <QColor>
#include <QRect>

/// The id of the first visible window whose name matches the regular expression,
/// waiting up to `seconds`; empty if none appeared.
std::string waitForWindow(const std::string& namePattern, double seconds = 20);
/// The window's place and size on the screen.
QRect windowGeometry(const std::string& windowId);
/// The colour of one screen pixel, as the X server holds it.
QColor screenPixel(QPoint point);
/// Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
void requestClose(const std::string& windowId);

#include <QString>

#include <utility>
#include <vector>

#include <QProcessEnvironment>

/// Gives this test process, and so every program it starts, what the program needs of its
/// environment whatever ran the tests (scripts/test.sh, `ctest` in the build directory,
/// `xvfb-run ctest`): a private runtime directory (XDG_RUNTIME_DIR, mode 0700, removed when
/// the process ends), the UTF-8 locale C.UTF-8 (kept as it is in a child of
/// runInChildProcess, which sets its own), Mesa's software OpenGL and no Wayland display.
/// Call in main, before the QApplication; the display is the caller's to set.
void setTestEnvironment();
/// This test process's private runtime directory (mode 0700), made on first use.
const std::string& privateRuntimeDirectory();
/// The environment a test starts the program in: this process's, with the private runtime
/// directory and the test locale where it names none, and Mesa's software OpenGL.
QProcessEnvironment programEnvironment();

/// Standard error without the lines that Qt writes, not the program, when the environment
/// names no runtime directory ("QStandardPaths: XDG_RUNTIME_DIR not set, ...").
QByteArray withoutQtsRuntimeNotice(const QByteArray& errors);

/// True in a test process that runInChildProcess started.
bool inChildProcess();
/// Runs the current test again in a child process with `environment` added (settings
/// that must be in place before the QApplication starts); the child has an X server of
/// its own. The calling test passes when the child's run of it passed.
void runInChildProcess(const std::vector<std::pair<QString, QString>>& environment);
