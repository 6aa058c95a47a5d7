// SPDX-License-Identifier: MIT
#pragma once
// The message over the view: "Paused" while the flight is paused, how the last touchdown went
// for a few seconds after it. A label of its own window, so that it lies over the canvas's
// OpenGL window; its letters grow with the view, and assistive technology reads its text as
// its name.

#include "flight/flight_step.h"

#include <QLabel>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tarvolo {

class FlightMessage : public QLabel {
 public:
  /// A hidden message in `parent` (the top-level window), over `view` (one of its
  /// descendants) wherever that is placed.
  FlightMessage(QWidget& parent, const QWidget& view);

  /// Shows what the flight calls for at tick `tick` (FlightStep::ticks()): "Paused" while
  /// `paused`; else the lasting text, while there is one; else the last touchdown until
  /// kTouchdownShownTicks ticks after it; else nothing.
  void show(bool paused, std::uint64_t tick);
  /// A text that stays until cleared (how a replay ended); none clears it.
  void lasting(std::optional<std::string> text) { lasting_ = std::move(text); }
  /// A touchdown to tell, in the locale's `decimalSeparator`.
  void touchdown(const Touchdown& touchdown, const std::string& decimalSeparator);
  /// Forgets the touchdown (a restart).
  void clearTouchdown() { touchdown_.reset(); }

  /// The letters' size for a view `viewHeight` pixels high: a fourteenth of it, at least 14
  /// and at most 64 pixels.
  static int fontPixels(int viewHeight);

 private:
  void place();

  const QWidget& view_;
  std::optional<Touchdown> touchdown_;
  std::string touchdownText_;
  std::optional<std::string> lasting_;
};

}  // namespace tarvolo
