// The help window opened from the real main window with real X input.
#include "tests/e2e/live_window.h"

#include "help/frm_help.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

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
  const std::string clickHelp = clickCommand(*bar, bar->actionGeometry(&live.form->helpMenu()));

  ASSERT_EQ(live.runTicking(clickHelp), 0);
  ASSERT_TRUE(live.tickUntil(
      [&] { return live.form->help().window() && live.form->help().window()->isVisible(); }));
  help::frmHelp* help = live.form->help().window();
  ASSERT_TRUE(live.focus(*help));
  ASSERT_TRUE(live.tickUntil([&] { return QApplication::focusWidget() == help->OKButton(); }));
  const QString stored = help->Text1()->toPlainText();

  // The main view keeps moving while the help window is open.
  const std::uint64_t frames = live.form->canvasControl().framesRendered();
  live.ticks(10);
  EXPECT_EQ(live.form->canvasControl().framesRendered(), frames + 10);

  // Keys go to the help window, not to the flight controls: Home reaches no thrust.
  ASSERT_EQ(live.runTicking("xdotool key Tab Home && xdotool type --delay 20 'Hello'"), 0);
  EXPECT_TRUE(live.tickUntil([&] {
    return help->Text1()->toPlainText() == QStringLiteral("Hello") + stored;
  })) << help->Text1()->toPlainText().left(40).toStdString();
  EXPECT_FALSE(live.form->state().thrust.has_value());
  EXPECT_TRUE(live.keyDowns.empty());

  ASSERT_EQ(live.runTicking(clickCommand(*help, help->OKButton()->geometry())), 0);
  ASSERT_TRUE(live.tickUntil([&] { return !help->isVisible(); }));

  ASSERT_EQ(live.runTicking(clickHelp), 0);
  ASSERT_TRUE(live.tickUntil([&] { return help->isVisible(); }));
  EXPECT_EQ(live.form->help().window(), help);
  EXPECT_EQ(help->Text1()->toPlainText(), QStringLiteral("Hello") + stored);

  // Back on the main window, keys reach the canvas again.
  ASSERT_EQ(live.runTicking(clickCommand(*help, help->OKButton()->geometry())), 0);
  ASSERT_TRUE(live.tickUntil([&] { return !help->isVisible(); }));
  ASSERT_TRUE(live.focus(*live.form));
  ASSERT_EQ(live.runTicking("xdotool key Home"), 0);
  EXPECT_TRUE(live.tickUntil([&] { return live.form->state().thrust == 0.003; }));
}

}  // namespace

}  // namespace tarvolo
