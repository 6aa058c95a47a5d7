// SPDX-License-Identifier: MIT
#pragma once
// openbox on the test process's X server, for tests that need a window manager: frames,
// title bars, virtual desktops, full screen.

#include "tests/support/shell_commands.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace tarvolo {

/// openbox managing this process's X server until destroyed: with its usual settings, or
/// with `settings` (the text of an rc.xml) instead.
class WindowManager {
 public:
  explicit WindowManager(const char* settings = nullptr) {
    QStringList arguments;
    if (settings != nullptr) {
      QFile file(directory_.filePath(QStringLiteral("rc.xml")));
      if (!file.open(QIODevice::WriteOnly) || file.write(settings) < 0) {
        return;
      }
      file.close();
      arguments = {QStringLiteral("--config-file"), file.fileName()};
    }
    process_.start(QStringLiteral("openbox"), arguments);
    process_.waitForStarted();
    // Ready once it has announced itself and set up its desktops.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!running_ && std::chrono::steady_clock::now() < deadline) {
      // Qt reads what the window manager supports (_NET_SUPPORTED) when it connects.
      const std::string supported = output("xprop -root _NET_SUPPORTED 2>/dev/null");
      running_ = output("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
                     std::string::npos &&
                 supported.find("_NET_WM_STATE_HIDDEN") != std::string::npos &&
                 supported.find("_NET_WM_STATE_FULLSCREEN") != std::string::npos &&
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
  QTemporaryDir directory_;
  QProcess process_;
  bool running_ = false;
};

/// `pattern`, a shell command another client runs on a window, with the window's id for
/// %1 where it has one.
inline std::string windowCommand(const char* pattern, const std::string& window) {
  const QString text = QString::fromLatin1(pattern);
  return text.contains(QStringLiteral("%1"))
             ? text.arg(QString::fromStdString(window)).toStdString()
             : text.toStdString();
}

/// Whether the X window's map state, as xwininfo reports it, is `state` ("IsViewable",
/// "IsUnMapped", "IsUnviewable"); false for a window that is gone.
inline bool hasMapState(const std::string& window, const char* state) {
  return output("xwininfo -id " + window + " 2>/dev/null | grep 'Map State'").find(state) !=
         std::string::npos;
}

/// A fixture for a table of ways, each run without a window manager or under openbox, as
/// the row's `windowManager` says; openbox lives until the test's window has gone.
template <typename Way>
class MaybeUnderOpenbox : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    if (this->GetParam().windowManager) {
      manager_ = std::make_unique<WindowManager>();
      ASSERT_TRUE(manager_->running()) << "openbox did not start with several desktops";
    }
  }

 private:
  std::unique_ptr<WindowManager> manager_;
};

}  // namespace tarvolo
