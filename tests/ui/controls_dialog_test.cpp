// SPDX-License-Identifier: MIT
// The controls dialog on the private X server, driven by the keyboard alone.
#include "ui/controls_dialog.h"

#include "tests/support/named_child.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>
#include <QTest>

#include <vector>

namespace tarvolo {

namespace {

// The number under which the bindings hold the left arrow key. It differs from Qt::Key_Left, which
// the tests send as a key press and which would not fit in 16 bits.
constexpr std::int16_t kLeft = 37;

// Gives each test a new dialog with the default bindings, shown and with the focus on its table.
// The usual path of a test is choose, then a key or a pad input, then a look at the cells, the
// status line and the bindings that the dialog returns.
class ControlsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    table().setFocus();
  }

  QTableWidget& table() { return namedChild<QTableWidget>(dialog, "bindings"); }
  QString cell(int row, int column) { return table().item(row, column)->text(); }
  // A target's place in rowTargets is its row in the table. A target that is not listed gives the
  // number of targets, one past the last row, and choose then fails on its row check.
  int rowOf(const PadTarget& target) {
    const auto targets = ControlsDialog::rowTargets();
    return static_cast<int>(std::ranges::find(targets, target) - targets.begin());
  }
  /// Moves to `target`'s row with the arrow keys and starts waiting for its key.
  void choose(const PadTarget& target) {
    // Ctrl+Home goes to the first row from wherever an earlier choice left off, so the number of
    // Down presses equals the row's index.
    QTest::keyClick(&table(), Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < rowOf(target); ++i) {
      QTest::keyClick(&table(), Qt::Key_Down);
    }
    // A failed assertion leaves only this helper, not the test that called it; callers therefore
    // wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(table().currentRow(), rowOf(target));
    QTest::keyClick(&table(), Qt::Key_Return);
    ASSERT_TRUE(dialog.listening());
  }
  QString status() { return namedChild<QLabel>(dialog, "status").text(); }

  // Declared before the dialog, whose callback reads it: members are built in this order and
  // destroyed in reverse, so the stick outlives the dialog.
  std::array<double, 2> stick{0, 0};
  ControlsDialog dialog{defaultKeyBindings(), PadSettings{}, [this](Stick) { return stick; }};
};

TEST_F(ControlsDialogTest, ListsEveryActionWithItsKeysAndPadInputs) {
  struct Row {
    PadTarget target;
    const char* keys;
    const char* pad;
  };
  // A selection of the 13 rows: actions with one input, several or none on the pad, and pad
  // commands, which show "(pad only)" in place of a key.
  const Row rows[] = {
      {Action::BankTurnLeft, "Left", "Left stick left, D-pad left"},
      {Action::NoseDown, "Up", "Left stick forward, D-pad up"},
      {Action::MoreThrust, "Home", "Right trigger, Right shoulder"},
      {Action::Mute, "M", "none"},
      {Action::FullScreen, "F11", "none"},
      {Action::Pause, "P, Pause", "Start"},
      {Action::Restart, "R", "Y (north)"},
      {Action::Quit, "Ctrl+Q", "Guide"},
      {PadCommand::Help, "(pad only)", "Back"},
      {PadCommand::Ok, "(pad only)", "A (south)"},
  };
  ASSERT_EQ(table().rowCount(), 13);
  for (const Row& row : rows) {
    const int r = rowOf(row.target);
    SCOPED_TRACE(cell(r, 0).toStdString());
    EXPECT_EQ(cell(r, 1), row.keys);
    EXPECT_EQ(cell(r, 2), row.pad);
    EXPECT_EQ(table().item(r, 0)->data(Qt::AccessibleTextRole).toString(),
              cell(r, 0) + ": key " + row.keys + "; pad " + row.pad);
  }
  // The rows not compared above must at least have a name.
  for (int r = 0; r < table().rowCount(); ++r) {
    EXPECT_FALSE(cell(r, 0).isEmpty());
  }
}

TEST_F(ControlsDialogTest, AKeyTakenFromAnotherActionIsSwappedAndSaid) {
  QSignalSpy changed(&dialog, &ControlsDialog::changed);
  ASSERT_NO_FATAL_FAILURE(choose(Action::Quit));
  QTest::keyClick(&table(), Qt::Key_Left);
  EXPECT_FALSE(dialog.listening());
  EXPECT_EQ(cell(rowOf(Action::Quit), 1), "Left");
  EXPECT_EQ(cell(rowOf(Action::BankTurnLeft), 1), "Ctrl+Q");
  EXPECT_EQ(status(), QString::fromUtf8("Left now raises \u201cQuit\u201d. It was \u201cBank and "
                                        "turn left\u201d's, which now has Ctrl+Q."));
  // The swap changes two actions but is announced once.
  ASSERT_EQ(changed.count(), 1);
  // Checks the bindings themselves, not just the cells' text, for both halves of the swap.
  EXPECT_EQ(actionFor(dialog.keys(), kLeft, 0), Action::Quit);
  EXPECT_EQ(actionFor(dialog.keys(), 'Q', 2), Action::BankTurnLeft);
}

TEST_F(ControlsDialogTest, AKeyWithModifiersIsBoundWithThem) {
  ASSERT_NO_FATAL_FAILURE(choose(Action::Mute));
  QTest::keyPress(&table(), Qt::Key_Control, Qt::ControlModifier);  // waits for the key
  EXPECT_TRUE(dialog.listening());
  QTest::keyClick(&table(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(cell(rowOf(Action::Mute), 1), "Ctrl+Shift+N");
}

TEST_F(ControlsDialogTest, EscapeCancelsAndTheKeysStay) {
  QSignalSpy changed(&dialog, &ControlsDialog::changed);
  ASSERT_NO_FATAL_FAILURE(choose(Action::Restart));
  QTest::keyClick(&table(), Qt::Key_Escape);
  EXPECT_FALSE(dialog.listening());
  EXPECT_TRUE(dialog.isVisible()) << "Escape while waiting closes nothing";
  // Neither starting to wait nor cancelling counts as a change.
  EXPECT_EQ(changed.count(), 0);
  EXPECT_TRUE(sameBindings(dialog.keys(), defaultKeyBindings()));
  // Not waiting, Escape closes the dialog as its Close button does.
  QTest::keyClick(&table(), Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ControlsDialogTest, APadInputBindsOnlyWhileTheDialogWaits) {
  QSignalSpy changed(&dialog, &ControlsDialog::changed);
  // Not waiting, the dialog refuses the input and leaves its bindings alone; the single change
  // counted at the end confirms it.
  EXPECT_FALSE(dialog.padInput(PadInput::East));
  ASSERT_NO_FATAL_FAILURE(choose(PadCommand::Help));
  QTest::keyClick(&table(), Qt::Key_H);  // the pad's own command takes no key
  EXPECT_TRUE(dialog.listening());
  // Start belonged to Pause and Back to Help, so taking Start for Help hands Back to Pause: pad
  // inputs are swapped as keys are.
  EXPECT_TRUE(dialog.padInput(PadInput::Start));
  EXPECT_EQ(cell(rowOf(PadCommand::Help), 2), "Start");
  EXPECT_EQ(cell(rowOf(Action::Pause), 2), "Back");
  EXPECT_NE(status().indexOf("which now has Back"), -1) << status().toStdString();
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(targetOf(dialog.pad().bindings, PadInput::Start), PadTarget{PadCommand::Help});
}

TEST_F(ControlsDialogTest, TheDefaultsButtonPutsEverythingBack) {
  // Changes a key, a dead zone and an inverted axis first, so that the button has something of
  // each kind to put back.
  ASSERT_NO_FATAL_FAILURE(choose(Action::Quit));
  QTest::keyClick(&table(), Qt::Key_Left);
  auto& left = namedChild<QSlider>(dialog, "leftDeadZone");
  left.setFocus();
  QTest::keyClick(&left, Qt::Key_Left);
  namedChild<QCheckBox>(dialog, "invert1").click();
  // Created only after those changes, so it counts the reset alone, which is one signal however
  // much it restores.
  QSignalSpy changed(&dialog, &ControlsDialog::changed);
  auto& defaults = namedChild<QPushButton>(dialog, "defaults");
  defaults.setFocus();
  QTest::keyClick(&defaults, Qt::Key_Space);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_TRUE(sameBindings(dialog.keys(), defaultKeyBindings()));
  EXPECT_TRUE(dialog.pad() == PadSettings{});
  EXPECT_EQ(left.value(), 50);
  EXPECT_FALSE(namedChild<QCheckBox>(dialog, "invert1").isChecked());
  EXPECT_EQ(cell(rowOf(Action::Quit), 1), "Ctrl+Q");
}

TEST_F(ControlsDialogTest, TheDeadZonesAndInvertedAxesAreSetByKeys) {
  QSignalSpy changed(&dialog, &ControlsDialog::changed);
  auto& right = namedChild<QSlider>(dialog, "rightDeadZone");
  right.setFocus();
  QTest::keyClick(&right, Qt::Key_Right);
  // The slider counts in percent: one step right takes 50 to 51, stored as 0.51. The left stick,
  // first in the array, keeps its 0.5.
  EXPECT_EQ(dialog.pad().deadZone, (std::array<double, 2>{0.5, 0.51}));
  QTest::keyClick(&right, Qt::Key_End);
  // End and Home show the slider's limits, 95 and 5 percent.
  EXPECT_EQ(dialog.pad().deadZone[1], 0.95);
  QTest::keyClick(&right, Qt::Key_Home);
  EXPECT_EQ(dialog.pad().deadZone[1], 0.05);
  auto& invert = namedChild<QCheckBox>(dialog, "invert2");
  invert.setFocus();
  QTest::keyClick(&invert, Qt::Key_Space);
  EXPECT_EQ(dialog.pad().inverted, (std::array<bool, 4>{false, false, true, false}));
  // One signal for each key press: Right, End, Home and Space.
  EXPECT_EQ(changed.count(), 4);
}

TEST_F(ControlsDialogTest, TabReachesEveryControlAndEachHasAnAccessibleName) {
  std::vector<QWidget*> reached;
  QWidget* start = QApplication::focusWidget();
  // The walk starts at the table, which SetUp gave the focus.
  ASSERT_EQ(start, &table());
  QWidget* at = start;
  do {
    reached.push_back(at);
    QAccessibleInterface* exposed = QAccessible::queryAccessibleInterface(at);
    ASSERT_NE(exposed, nullptr);
    EXPECT_FALSE(exposed->text(QAccessible::Name).isEmpty()) << at->metaObject()->className();
    at = at->nextInFocusChain();
    // Passes over widgets that Tab would not stop at: those without tab focus and those hidden in
    // the dialog. The chain is a ring and the table itself qualifies, so this loop comes to an
    // end.
    while (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisibleTo(&dialog)) {
      at = at->nextInFocusChain();
    }
  } while (at != start && reached.size() < 50);
  const auto has = [&](const char* name) {
    return std::ranges::any_of(reached, [&](QWidget* w) { return w->objectName() == name; });
  };
  for (const char* name :
       {"bindings", "leftDeadZone", "rightDeadZone", "invert0", "invert3", "defaults"}) {
    EXPECT_TRUE(has(name)) << name;
  }
}

TEST_F(ControlsDialogTest, TheLiveViewFollowsTheStick) {
  auto& view = namedChild<StickView>(dialog, "leftStickView");
  // Only the variable behind the dialog's callback changes; no event is sent. The view has to
  // fetch the new position by itself within two seconds.
  stick = {0.5, -0.25};
  EXPECT_TRUE(QTest::qWaitFor([&] { return view.position() == stick; }, 2000));
  EXPECT_EQ(view.accessibleDescription(), "x 0.50, y -0.25, dead zone 50 percent");
  // Drawn where it stands: the dot right of and above the centre.
  const QImage picture = view.grab().toImage();
  // Maps -1 to 1 onto the view inside a margin of 2 pixels: x 0.5 lies at (0.5 + 1) / 2 = 3/4 of
  // the width, y -0.25 at (-0.25 + 1) / 2 = 3/8 of the height. A negative y is therefore above the
  // centre.
  const QPoint dot(2 + (view.width() - 4) * 3 / 4, 2 + (view.height() - 4) * 3 / 8);
  // The point compared with lies 10 pixels left of and below the centre, on the side away from the
  // dot.
  EXPECT_NE(picture.pixelColor(dot), picture.pixelColor(view.rect().center() + QPoint(-10, 10)));
}

}  // namespace

}  // namespace tarvolo
