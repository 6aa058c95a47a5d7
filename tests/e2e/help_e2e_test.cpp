// SPDX-License-Identifier: MIT
// The help window opened from the real main window with real X input.
#include "tests/e2e/live_window.h"
#include "tests/e2e/window_manager.h"
#include "tests/support/shell_commands.h"

#include "help/frm_help.h"
#include "tests/support/named_child.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWindow>

#include <ostream>

namespace tarvolo {

namespace {

/// A real mouse click at the centre of `rect`, given in `widget`'s coordinates.
std::string clickCommand(QWidget& widget, QRect rect) {
  const QPoint at = widget.mapToGlobal(rect.center());
  return "xdotool mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y()) +
         " click 1";
}

TEST(HelpEndToEnd, MenuOpensHelpTypingStaysOkHidesAndReopenShowsTheSameWindow) {
  LiveWindow live;
  ASSERT_TRUE(live.start());
  QMenuBar* bar = live.form->menuBar();
  const std::string clickHelp =
      clickCommand(*bar, bar->actionGeometry(&namedChild<QAction>(*live.form, "mnuHelp")));

  ASSERT_EQ(live.runTicking(clickHelp), 0);
  ASSERT_TRUE(live.tickUntil(
      [&] { return live.form->help().window() && live.form->help().window()->isVisible(); }));
  help::frmHelp* help = live.form->help().window();
  QPushButton& ok = namedChild<QPushButton>(*help, "OKButton");
  QPlainTextEdit& text = namedChild<QPlainTextEdit>(*help, "Text1");
  ASSERT_TRUE(live.focus(*help));
  ASSERT_TRUE(live.tickUntil([&] { return QApplication::focusWidget() == &ok; }));
  const QString stored = text.toPlainText();

  // The main view keeps moving while the help window is open.
  const std::uint64_t frames = live.form->canvasControl().framesRendered();
  live.ticks(10);
  EXPECT_EQ(live.form->canvasControl().framesRendered(), frames + 10);

  // Keys go to the help window, not to the flight controls: Home reaches no thrust.
  ASSERT_EQ(live.runTicking("xdotool key Tab Home && xdotool type --delay 20 'Hello'"), 0);
  EXPECT_TRUE(live.tickUntil([&] {
    return text.toPlainText() == QStringLiteral("Hello") + stored;
  })) << text.toPlainText().left(40).toStdString();
  EXPECT_FALSE(live.form->state().thrust.has_value());
  EXPECT_TRUE(live.keyDowns.empty());

  ASSERT_EQ(live.runTicking(clickCommand(*help, ok.geometry())), 0);
  ASSERT_TRUE(live.tickUntil([&] { return !help->isVisible(); }));

  ASSERT_EQ(live.runTicking(clickHelp), 0);
  ASSERT_TRUE(live.tickUntil([&] { return help->isVisible(); }));
  EXPECT_EQ(live.form->help().window(), help);
  EXPECT_EQ(text.toPlainText(), QStringLiteral("Hello") + stored);

  // Back on the main window, keys reach the canvas again.
  ASSERT_EQ(live.runTicking(clickCommand(*help, ok.geometry())), 0);
  ASSERT_TRUE(live.tickUntil([&] { return !help->isVisible(); }));
  ASSERT_TRUE(live.focus(*live.form));
  ASSERT_EQ(live.runTicking("xdotool key Home"), 0);
  EXPECT_TRUE(live.tickUntil([&] { return live.form->state().thrust == 0.003; }));
}

/// What another client does to the open help window.
struct WayToLose {
  const char* name;
  bool windowManager;
  const char* command;  // xdotool command; %1 is the help window's id
  bool destroys;        // the help window's native window is gone afterwards
};

const WayToLose kWaysToLose[] = {
    {"DestroyedWithoutAWindowManager", false, "xdotool windowclose %1", true},
    {"DestroyedUnderOpenbox", true, "xdotool windowclose %1", true},
    {"UnmappedWithoutAWindowManager", false, "xdotool windowunmap --sync %1", false},
    {"UnmappedUnderOpenbox", true, "xdotool windowunmap --sync %1", false},
    {"MinimisedUnderOpenbox", true, "xdotool windowminimize --sync %1", false},
};

void PrintTo(const WayToLose& way, std::ostream* out) { *out << way.name; }

class HelpLostTest : public MaybeUnderOpenbox<WayToLose> {};

TEST_P(HelpLostTest, TheHelpCommandShowsTheHelpWindowAgain) {
  const WayToLose& way = GetParam();
  LiveWindow live;
  ASSERT_TRUE(live.start());
  namedChild<QAction>(*live.form, "mnuHelp").trigger();
  help::frmHelp* help = live.form->help().window();
  ASSERT_NE(help, nullptr);
  const std::string first = std::to_string(help->winId());
  // Under a window manager the help window asks to be activated once Qt sees it mapped,
  // which may come after the server shows it: an activation that reached openbox after the
  // minimise below would restore the window. So the other client acts once it is active.
  ASSERT_TRUE(live.tickUntil([&] {
    return hasMapState(first, "IsViewable") && (!way.windowManager || help->isActiveWindow());
  }));
  const QString stored = namedChild<QPlainTextEdit>(*help, "Text1").toPlainText();
  namedChild<QPlainTextEdit>(*help, "Text1").moveCursor(QTextCursor::Start);
  namedChild<QPlainTextEdit>(*help, "Text1").insertPlainText(QStringLiteral("Hello"));
  namedChild<QPlainTextEdit>(*help, "Text1")
      .verticalScrollBar()
      ->setValue(namedChild<QPlainTextEdit>(*help, "Text1").verticalScrollBar()->maximum());

  ASSERT_EQ(live.runTicking(windowCommand(way.command, first)), 0);
  if (way.destroys) {
    ASSERT_TRUE(live.tickUntil([&] {
      return output("xwininfo -id " + first + " >/dev/null 2>&1 || echo gone") == "gone";
    }));
  } else {
    ASSERT_TRUE(live.tickUntil([&] { return !hasMapState(first, "IsViewable"); }));
  }
  live.ticks(5);

  namedChild<QAction>(*live.form, "mnuHelp").trigger();
  help::frmHelp* shown = live.form->help().window();
  ASSERT_NE(shown, nullptr);
  const std::string id = std::to_string(shown->winId());
  EXPECT_TRUE(live.tickUntil([&] {
    return hasMapState(id, "IsViewable") && shown->windowHandle()->isExposed();
  })) << "the help command did not show the help window";
  EXPECT_FALSE(shown->isMinimized());
  if (way.destroys) {
    // Built afresh, as after its close button: the stored text, scrolled to the top.
    EXPECT_NE(id, first);
    EXPECT_EQ(namedChild<QPlainTextEdit>(*shown, "Text1").toPlainText(), stored);
    EXPECT_EQ(namedChild<QPlainTextEdit>(*shown, "Text1").verticalScrollBar()->value(), 0);
  } else {
    EXPECT_EQ(shown, help);
    EXPECT_EQ(namedChild<QPlainTextEdit>(*shown, "Text1").toPlainText(),
              QStringLiteral("Hello") + stored);
  }
  EXPECT_FALSE(live.endStatus.has_value()) << "the program ended";
}

INSTANTIATE_TEST_SUITE_P(Help, HelpLostTest, ::testing::ValuesIn(kWaysToLose),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace

}  // namespace tarvolo
