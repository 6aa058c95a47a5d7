// SPDX-License-Identifier: MIT
// F11 on the canvas, with key events handed to the widgets in this process: a press toggles
// full screen once, a repeat never, and a release that went to another window leaves the
// next press a toggle.
#include "ui/full_screen.h"
#include "canvas/rm_canvas.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <string>
#include <vector>

namespace tarvolo {

namespace {

/// A top-level window holding a canvas and another widget, F11 watched on the canvas.
struct Window {
  Window() {
    top.resize(400, 300);
    canvas = new canvas::RMCanvas(&top);
    canvas->setGeometry(104, 0, 296, 300);
    other = new QLineEdit(&top);
    other->setGeometry(0, 0, 100, 24);
    new FullScreenKey(top, *canvas);
  }
  QWidget top;
  canvas::RMCanvas* canvas = nullptr;
  QWidget* other = nullptr;
};

/// One key event of F11: to the canvas or to the other widget, a press or a release,
/// marked as a repeat or not.
struct Step {
  bool toCanvas;
  bool press;
  bool autoRepeat;
};

constexpr Step kPress{true, true, false};
constexpr Step kRepeat{true, true, true};
constexpr Step kRelease{true, false, false};
constexpr Step kRepeatRelease{true, false, true};
constexpr Step kReleaseElsewhere{false, false, false};

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<bool> fullScreenAfter;  // after each step
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"APressAndItsReleaseToggleOnce", {kPress, kRelease}, {true, true}},
    {"TwoPressesToggleTwice", {kPress, kRelease, kPress, kRelease}, {true, true, false, false}},
    {"RepeatsOfAHeldKeyDoNothing",
     {kPress, kRepeat, kRepeat, kRepeat, kRelease},
     {true, true, true, true, true}},
    {"RepeatsAsReleasePressPairsDoNothing",
     {kPress, kRepeatRelease, kRepeat, kRepeatRelease, kRepeat, kRelease},
     {true, true, true, true, true, true}},
    // The release went to another window: the next press still toggles.
    {"APressAfterAReleaseElsewhereToggles",
     {kPress, kReleaseElsewhere, kPress, kRelease},
     {true, true, false, false}},
    // No release reached the program at all.
    {"APressAfterALostReleaseToggles", {kPress, kPress, kPress}, {true, false, true}},
    {"RepeatsAfterALostReleaseDoNothing",
     {kPress, kPress, kRepeat, kRepeat, kRelease},
     {true, false, false, false, false}},
};

class FullScreenKeyTest : public ::testing::TestWithParam<Case> {};

TEST_P(FullScreenKeyTest, TogglesAtEachPressAndNeverAtARepeat) {
  const Case& c = GetParam();
  Window window;
  window.top.show();
  window.canvas->setFocus();
  ASSERT_EQ(c.steps.size(), c.fullScreenAfter.size());
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    const Step& step = c.steps[i];
    QKeyEvent event(step.press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_F11, Qt::NoModifier,
                    QString(), step.autoRepeat);
    QCoreApplication::sendEvent(step.toCanvas ? static_cast<QWidget*>(window.canvas) : window.other,
                                &event);
    EXPECT_EQ(window.top.isFullScreen(), c.fullScreenAfter[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(, FullScreenKeyTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace

}  // namespace tarvolo
