// SPDX-License-Identifier: MIT
#pragma once
// The real main window in this test process, on the private X server, ticking while real
// X input from xdotool arrives.

#include "tests/support/tick_until.h"
#include "tests/support/window_options.h"
#include "ui/frm_main.h"

#include <QCoreApplication>
#include <QProcess>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvolo {

class LiveWindow {
 public:
  LiveWindow() : LiveWindow(testWindowOptions()) {}
  /// With `options` (testWindowOptions() and changes); the end of the program is recorded
  /// in endStatus.
  explicit LiveWindow(frmMain::Options options) {
    options.endProgram = [this](int status) { endStatus = status; };
    form = std::make_unique<frmMain>(std::move(options));
    // Counted after the main window's own handlers, so a count seen means the key's
    // handling is done.
    QObject::connect(&form->canvasControl(), &canvas::RMCanvas::KeyDown,
                     [this](std::int16_t code, std::int16_t) {
                       ++keyDowns[code];
                       keyEvents.push_back({code, true});
                     });
    QObject::connect(&form->canvasControl(), &canvas::RMCanvas::KeyUp,
                     [this](std::int16_t code, std::int16_t) {
                       ++keyUps[code];
                       keyEvents.push_back({code, false});
                     });
  }

  /// Runs the start-up and gives the main window the input focus, as a window manager
  /// would.
  bool start() {
    if (!form->startUp()) {
      return false;
    }
    form->activateWindow();
    return focus(*form);
  }

  /// Gives `window`'s top-level X window the input focus (X SetInputFocus). Under a window
  /// manager the window becomes viewable only once the manager has mapped it, and X
  /// refuses the focus to a window that is not: try again until it takes.
  bool focus(QWidget& window) {
    const std::string command =
        "xdotool windowfocus --sync " + std::to_string(window.window()->winId());
    return tickUntil([&] { return runTicking(command) == 0; });
  }

  /// Gives the main window the input focus and waits until its canvas has the keyboard
  /// focus.
  bool focusCanvas() {
    return focus(*form) && tickUntil([this] { return form->canvasControl().hasFocus(); });
  }

  /// Runs a shell command to its end while the loop keeps ticking; returns its status.
  int runTicking(const std::string& command) {
    QProcess process;
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromStdString(command)});
    process.waitForStarted();
    while (process.state() != QProcess::NotRunning) {
      form->tick();
      process.waitForFinished(1);
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }

  /// Ticks until `done` holds or `seconds` pass; true if it held.
  bool tickUntil(const std::function<bool()>& done, double seconds = 10) {
    return tarvolo::tickUntil(*form, done, seconds);
  }

  /// Ticks `n` times.
  void ticks(int n) {
    for (int i = 0; i < n; ++i) {
      form->tick();
    }
  }

  std::unique_ptr<frmMain> form;
  std::optional<int> endStatus;
  /// How often the canvas raised KeyDown and KeyUp, by virtual-key code.
  std::map<int, int> keyDowns;
  std::map<int, int> keyUps;
  /// Every KeyDown (true) and KeyUp (false) the canvas raised, in order, by virtual-key code.
  std::vector<std::pair<std::int16_t, bool>> keyEvents;
};

}  // namespace tarvolo
