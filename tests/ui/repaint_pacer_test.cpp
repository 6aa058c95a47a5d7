// SPDX-License-Identifier: MIT
#include "ui/repaint_pacer.h"

#include "tests/support/paint_counter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <chrono>

namespace tarvolo {

namespace {

using namespace std::chrono_literals;

/// A window with one label, its repaints paced to one in 16 ms of a clock the test moves.
class RepaintPacerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(200, 50);
    label.setGeometry(0, 0, 200, 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The first paint of the window is over once a change the clock lets through is painted.
    now += 1s;
    label.setText(QStringLiteral("start"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0 && counter.text == "start"; }));
    counter.paints = 0;
  }

  /// Sets the label's text and delivers the repaint request it posts.
  void setText(const char* text) {
    label.setText(QString::fromLatin1(text));
    QCoreApplication::processEvents();
  }

  std::chrono::steady_clock::time_point now{};
  QWidget window;
  QLabel label{&window};
  PaintCounter counter{label};
  RepaintPacer pacer{window, 16ms, [this] { return now; }};
};

TEST_F(RepaintPacerTest, AChangeAfterAnIntervalIsPaintedAtOnce) {
  now += 16ms;
  setText("a");
  EXPECT_EQ(counter.paints, 1);
  EXPECT_EQ(counter.text, QStringLiteral("a"));
}

// Within an interval of the last paint, changes wait; once the clock has passed the interval
// the last of them is painted, once, without a further change to ask for it.
TEST_F(RepaintPacerTest, ChangesWithinAnIntervalArePaintedOnceWhenItHasPassed) {
  now += 15ms;
  setText("a");
  setText("b");
  EXPECT_EQ(counter.paints, 0);
  now += 1ms;
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
  EXPECT_EQ(counter.paints, 1);
  EXPECT_EQ(counter.text, QStringLiteral("b"));
}

// The paint of what was held back starts an interval of its own: a change right after it
// waits for that interval too, so that no two paints fall into one interval.
TEST_F(RepaintPacerTest, AHeldBackPaintStartsAnIntervalOfItsOwn) {
  now += 10ms;
  setText("held");
  now += 10ms;  // 20 ms after the last paint: the held-back text is painted now
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
  ASSERT_EQ(counter.text, QStringLiteral("held"));

  now += 10ms;  // 10 ms after that paint, 30 ms after the one before
  setText("next");
  EXPECT_EQ(counter.paints, 1) << "painted twice within 16 ms";
  now += 6ms;
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 1; }));
  EXPECT_EQ(counter.paints, 2);
  EXPECT_EQ(counter.text, QStringLiteral("next"));
}

}  // namespace

}  // namespace tarvolo
