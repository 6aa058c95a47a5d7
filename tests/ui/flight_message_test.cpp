// SPDX-License-Identifier: MIT
// The message over the view: "Paused" first, the touchdown for five seconds of ticks, its
// text as its accessible name, its letters growing with the view.
#include "ui/flight_message.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cstdint>

namespace tarvolo {

namespace {

// Builds a top-level widget with a view 104 pixels from its left edge and a message laid over that
// view, then checks what the message shows. Each test makes its own window, so no touchdown
// carries over. Visibility is read after a call to show, which takes the pause flag and the
// current tick.
struct Window {
  Window() {
    top.resize(755, 291);
    view = new QWidget(&top);
    view->setGeometry(104, 0, 651, 291);
    message = new FlightMessage(top, *view);
    top.show();
  }
  QWidget top;
  QWidget* view = nullptr;
  FlightMessage* message = nullptr;
};

TEST(FlightMessage, PausedFirstThenTheTouchdownForFiveSecondsOfTicks) {
  Window w;
  FlightMessage& m = *w.message;
  m.show(false, 0);
  EXPECT_FALSE(m.isVisible());
  m.show(true, 0);
  ASSERT_TRUE(m.isVisible());
  EXPECT_EQ(m.text(), QStringLiteral("Paused"));
  EXPECT_EQ(m.accessibleName(), QStringLiteral("Paused"));

  // The climb is rounded to two decimals and written with the separator passed in: -0.706787 with
  // "," reads -0,71.
  const Touchdown t{true, -0.706787, TouchdownGrade::Smooth, 1000};
  m.touchdown(t, ",");
  m.show(true, 1000);
  EXPECT_EQ(m.text(), QStringLiteral("Paused"));
  struct Case {
    std::uint64_t tick;
    bool shown;
  };
  // The touchdown is at tick 1000, so 1299 is the last tick that shows it, 300 ticks in all.
  for (const Case c : {Case{1000, true}, Case{1299, true}, Case{1300, false}, Case{5000, false}}) {
    SCOPED_TRACE(c.tick);
    m.show(false, c.tick);
    EXPECT_EQ(m.isVisible(), c.shown);
    if (c.shown) {
      EXPECT_EQ(m.text(), QStringLiteral("On the runway\nClimb:-0,71, smooth"));
      EXPECT_EQ(m.accessibleName(), QStringLiteral("On the runway. Climb:-0,71, smooth"));
    }
  }
  m.clearTouchdown();
  // Tick 1000 showed the text above, so only the clearing can hide it here.
  m.show(false, 1000);
  EXPECT_FALSE(m.isVisible());
}

TEST(FlightMessage, LiesOverTheViewWithLettersThatGrowWithIt) {
  struct Case {
    int viewHeight, pixels;
  };
  // The middle rows fit a fourteenth of the height, rounded down (291 gives 20); the outer ones
  // stop at 14 and 64.
  const Case cases[] = {{100, 14}, {291, 20}, {540, 38}, {1080, 64}, {2160, 64}};
  for (const Case& c : cases) {
    EXPECT_EQ(FlightMessage::fontPixels(c.viewHeight), c.pixels) << c.viewHeight;
  }
  Window w;
  for (const QSize size : {QSize(651, 291), QSize(1816, 1080)}) {
    // No layout manages the view, so both widgets are resized by hand.
    w.top.resize(size.width() + 104, size.height());
    w.view->resize(size);
    w.message->show(true, 0);
    EXPECT_EQ(w.message->font().pixelSize(), FlightMessage::fontPixels(size.height()));
    EXPECT_TRUE(w.view->geometry().contains(w.message->geometry()));
    EXPECT_EQ(w.message->geometry().center().x(), w.view->geometry().center().x());
  }
}

}  // namespace

}  // namespace tarvolo
