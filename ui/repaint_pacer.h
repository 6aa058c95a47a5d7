// SPDX-License-Identifier: MIT
#pragma once
// RepaintPacer: paints a window's widgets (the readouts, the radar, the menu bar) at most
// once a display refresh interval when ticks come faster than the display. The widgets'
// texts and pictures are still set every tick; only the repaint Qt asks for is held back
// until an interval has passed since the last one, and then it paints what is set by then.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace tarvolo {

class RepaintPacer : public QObject {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  /// Paces the repaints of `window` (a top-level widget) to one an `interval` by `clock`.
  RepaintPacer(QWidget& window, std::chrono::nanoseconds interval, Clock clock);

  /// Paints what was held back once an interval has passed since the last paint; the
  /// tick loop calls it every tick, a timer when ticks stop.
  void poll();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool due(std::chrono::steady_clock::time_point now) const;
  void waitForDue(std::chrono::steady_clock::time_point now);

  QWidget& window_;
  std::chrono::nanoseconds interval_;
  Clock clock_;
  std::optional<std::chrono::steady_clock::time_point> lastPaint_;
  bool holding_ = false;
  bool painting_ = false;
  QTimer timer_;
};

}  // namespace tarvolo
