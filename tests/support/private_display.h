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
