// Pasting into the help window's text box with real X input, with and without a program
// that owns the clipboard and the primary selection.
#include "tests/e2e/live_window.h"

#include "help/frm_help.h"
#include "tests/support/private_display.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QProcess>

#include <chrono>
#include <thread>

namespace tarvolo {

namespace {

/// A real middle click at `fraction` of `widget`'s width and height. (xdotool's
/// mousemove --sync waits for a move, so two clicks in a row need two places.)
std::string middleClickCommand(QWidget& widget, double fraction) {
  const QPoint at = widget.mapToGlobal(QPoint(static_cast<int>(widget.width() * fraction),
                                              static_cast<int>(widget.height() * fraction)));
  return "xdotool mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y()) +
         " click 2";
}

/// xclip owning one selection with `text` until stopped; another client, as a person's
/// editor would be.
class SelectionOwner {
 public:
  SelectionOwner(const char* selection, const QByteArray& text) {
    process_.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                             QString::fromLatin1(selection)});
    process_.waitForStarted();
    process_.write(text);
    process_.waitForBytesWritten();
    process_.closeWriteChannel();
    const std::string read = "xclip -o -selection " + std::string(selection) + " 2>/dev/null";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output(read) != text.toStdString() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    owning_ = output(read) == text.toStdString();
  }
  ~SelectionOwner() {
    process_.kill();
    process_.waitForFinished();
  }
  bool owning() const { return owning_; }

 private:
  QProcess process_;
  bool owning_ = false;
};

TEST(PasteEndToEnd, PasteWithNoSelectionOwnerInsertsNothingAndWithOneInsertsItsText) {
  LiveWindow live;
  ASSERT_TRUE(live.start());
  live.form->help().show();
  help::frmHelp* help = live.form->help().window();
  ASSERT_TRUE(live.tickUntil([&] { return help->isVisible(); }));
  ASSERT_TRUE(live.focus(*help));
  ASSERT_EQ(live.runTicking("xdotool key Tab"), 0);
  QPlainTextEdit& text = *help->Text1();
  ASSERT_TRUE(live.tickUntil([&] { return QApplication::focusWidget() == &text; }));
  const QString stored = text.toPlainText();

  // On this fresh X server nobody has ever owned the clipboard or the primary selection.
  ASSERT_EQ(live.runTicking("xdotool key ctrl+v shift+Insert"), 0);
  ASSERT_EQ(live.runTicking(middleClickCommand(text, 0.5)), 0);
  // The keys and the click have all arrived once a key typed after them has. (The help
  // text has x's of its own: wait for the text to grow by the one typed.)
  ASSERT_EQ(live.runTicking("xdotool key x"), 0);
  ASSERT_TRUE(live.tickUntil([&] { return text.toPlainText().size() == stored.size() + 1; }));
  text.undo();
  EXPECT_EQ(text.toPlainText(), stored);

  const SelectionOwner clipboard("clipboard", "abc");
  const SelectionOwner primary("primary", "abc");
  ASSERT_TRUE(clipboard.owning() && primary.owning());
  text.moveCursor(QTextCursor::Start);
  ASSERT_EQ(live.runTicking("xdotool key ctrl+v shift+Insert"), 0);
  EXPECT_TRUE(live.tickUntil([&] {
    return text.toPlainText() == QStringLiteral("abcabc") + stored;
  })) << text.toPlainText().left(20).toStdString();
  ASSERT_EQ(live.runTicking(middleClickCommand(text, 0.25)), 0);
  EXPECT_TRUE(live.tickUntil([&] { return text.toPlainText().size() == stored.size() + 9; }));
  EXPECT_EQ(text.toPlainText().count(QStringLiteral("abc")),
            stored.count(QStringLiteral("abc")) + 3);
}

}  // namespace

}  // namespace tarvolo
