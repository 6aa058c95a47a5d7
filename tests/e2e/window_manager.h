// SPDX-License-Identifier: MIT
#pragma once
// openbox on the test process's X server, for tests that need a window manager: frames,
// title bars, virtual desktops.

#include "tests/support/private_display.h"

#include <QProcess>
#include <QString>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <string>

namespace tarvolo {

/// openbox managing this process's X server until destroyed.
class WindowManager {
 public:
  WindowManager() {
    process_.start(QStringLiteral("openbox"), {});
    process_.waitForStarted();
    // Ready once it has announced itself and set up its desktops.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!running_ && std::chrono::steady_clock::now() < deadline) {
      // Qt reads what the window manager supports (_NET_SUPPORTED) when it connects.
      running_ = output("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
                     std::string::npos &&
                 output("xprop -root _NET_SUPPORTED 2>/dev/null").find("_NET_WM_STATE_HIDDEN") !=
                     std::string::npos &&
                 std::atoi(output("xdotool get_num_desktops 2>/dev/null").c_str()) > 1;
      if (!running_) {
        QThread::msleep(20);
      }
    }
  }
  ~WindowManager() {
    process_.terminate();
    process_.waitForFinished();
  }
  bool running() const { return running_; }

 private:
  QProcess process_;
  bool running_ = false;
};

}  // namespace tarvolo
