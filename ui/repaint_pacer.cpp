// SPDX-License-Identifier: MIT
#include "ui/repaint_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace tarvolo {

RepaintPacer::RepaintPacer(QWidget& window, std::chrono::nanoseconds interval, Clock clock)
    : QObject(&window), window_(window), interval_(interval), clock_(std::move(clock)) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
  // Qt asks a top-level widget to paint its dirty widgets with an update request.
  window.installEventFilter(this);
}

bool RepaintPacer::due(std::chrono::steady_clock::time_point now) const {
  return !lastPaint_ || now - *lastPaint_ >= interval_;
}

void RepaintPacer::waitForDue(std::chrono::steady_clock::time_point now) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*lastPaint_ + interval_ - now);
  timer_.start(std::max(left, std::chrono::milliseconds(1)));
}

void RepaintPacer::poll() {
  if (!holding_) {
    return;
  }
  const auto now = clock_();
  if (!due(now)) {
    if (!timer_.isActive()) {
      waitForDue(now);  // the timer came before the clock said so: wait again
    }
    return;
  }
  holding_ = false;
  timer_.stop();
  lastPaint_ = now;
  painting_ = true;
  QEvent request(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(&window_, &request);
  painting_ = false;
}

bool RepaintPacer::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_ || event->type() != QEvent::UpdateRequest || painting_) {
    return QObject::eventFilter(watched, event);
  }
  const auto now = clock_();
  if (!holding_ && due(now)) {
    lastPaint_ = now;
    return false;
  }
  // Held back: the dirty regions stay marked, and poll paints them all at once.
  if (!holding_) {
    holding_ = true;
    waitForDue(now);
  }
  return true;
}

}  // namespace tarvolo
