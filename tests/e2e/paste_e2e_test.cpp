// SPDX-License-Identifier: MIT
// Pasting into the help window's text box with real X input, with and without a program
// that owns the clipboard and the primary selection.
#include "tests/e2e/live_window.h"

#include "help/frm_help.h"
#include "help/text_box.h"
#include "process/heap_policy.h"
#include "tests/support/named_child.h"
#include "tests/support/private_display.h"
#include "tests/support/resident_memory.h"
#include "tests/support/shell_commands.h"
#include "tests/support/x_windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>

namespace tarvolo {

namespace {

constexpr int kHugePasteBytes = 50 * 1000 * 1000;
constexpr long long kPasteMemorySlack = 20LL << 20;  // 20 MiB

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
    while (process_.bytesToWrite() > 0 && process_.waitForBytesWritten(10000)) {
    }
    process_.closeWriteChannel();
    // Compared by digest: the text may be megabytes long.
    const std::string read =
        "xclip -o -selection " + std::string(selection) + " 2>/dev/null | md5sum | cut -c1-32";
    const std::string digest =
        QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toStdString();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output(read) != digest && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    owning_ = output(read) == digest;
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

/// Starts `live`, shows its help window and puts the keyboard focus in the help text box
/// with a real Tab; `text` is that box.
void focusHelpText(LiveWindow& live, QPlainTextEdit*& text) {
  ASSERT_TRUE(live.start());
  live.form->help().show();
  help::frmHelp* help = live.form->help().window();
  ASSERT_TRUE(live.tickUntil([&] { return help->isVisible(); }));
  ASSERT_TRUE(live.focus(*help));
  ASSERT_EQ(live.runTicking("xdotool key Tab"), 0);
  text = &namedChild<QPlainTextEdit>(*help, "Text1");
  ASSERT_TRUE(live.tickUntil([&] { return QApplication::focusWidget() == text; }));
}

TEST(PasteEndToEnd, PasteWithNoSelectionOwnerInsertsNothingAndWithOneInsertsItsText) {
  LiveWindow live;
  QPlainTextEdit* box = nullptr;
  ASSERT_NO_FATAL_FAILURE(focusHelpText(live, box));
  QPlainTextEdit& text = *box;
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

TEST(PasteEndToEnd, AHugePasteKeepsTheFlightGoingAndGivesItsMemoryBack) {
  keepLargeBlocksReturnable();  // as the program's main does
  LiveWindow live;
  QPlainTextEdit* box = nullptr;
  ASSERT_NO_FATAL_FAILURE(focusHelpText(live, box));
  QPlainTextEdit& text = *box;
  const QString stored = text.toPlainText();
  text.moveCursor(QTextCursor::Start);

  {
    // Lines of 99 letters, as a log or a text file might be.
    const SelectionOwner clipboard(
        "clipboard", QByteArray(99, 'a').append('\n').repeated(kHugePasteBytes / 100));
    ASSERT_TRUE(clipboard.owning());
    const long long before = residentBytes();
    auto last = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration longest{};
    QProcess key;
    key.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+v")});
    // The paste goes in a slice at a time: done when the box is full.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (text.document()->characterCount() != 1048576 + 1 &&
           std::chrono::steady_clock::now() < deadline) {
      live.form->tick();
      const auto now = std::chrono::steady_clock::now();
      longest = std::max(longest, now - last);
      last = now;
    }
    key.waitForFinished();
    // Reported, not asserted: what bounds the tick is the limit checked below.
    RecordProperty(
        "longest_tick_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()));
    // The flight goes on after the paste: the caption's frame rate is set again.
    const QString caption = live.form->windowTitle();
    EXPECT_TRUE(live.tickUntil([&] { return live.form->windowTitle() != caption; }));

    // The box is full at 1 MiB: the front of the paste, then the text that was there.
    const QString now = text.toPlainText();
    EXPECT_EQ(now.size(), 1048576);
    EXPECT_TRUE(now.endsWith(stored));
    EXPECT_TRUE(now.startsWith(QStringLiteral("aaaa")));
    EXPECT_EQ(now.count(QLatin1Char('\n')) - stored.count(QLatin1Char('\n')),
              (1048576 - stored.size()) / 100);

    // Replaced by one typed letter, the text gives its memory back.
    ASSERT_EQ(live.runTicking("xdotool key ctrl+a x"), 0);
    ASSERT_TRUE(live.tickUntil([&] { return text.toPlainText() == QStringLiteral("x"); }));
#if !defined(__SANITIZE_ADDRESS__)  // AddressSanitizer keeps freed memory in quarantine
    EXPECT_LT(residentBytes() - before, kPasteMemorySlack)
        << "resident memory " << before / (1 << 20) << " MiB before the paste, "
        << residentBytes() / (1 << 20) << " MiB after the text was replaced";
#else
    (void)before;
#endif
  }
}

/// A paste of one shape, up to the box's limit.
struct PasteShape {
  const char* name;
  QByteArray text;
};

void PrintTo(const PasteShape& shape, std::ostream* out) { *out << shape.name; }

const PasteShape kPasteShapes[] = {
    {"OneLongLine", QByteArray(1000000, 'a')},
    {"OneLineOfWords", QByteArray("abcd ").repeated(200000)},
    {"OneLineOfSpaces", QByteArray(1000000, ' ')},
    {"ShortLines", QByteArray("a\n").repeated(500000)},
    {"OnlyLineEnds", QByteArray(1000000, '\n')},
    {"LinesEndedByCrLf", QByteArray(61, 'b').append("\r\n").repeated(16000)},
};

class PasteShapeTest : public ::testing::TestWithParam<PasteShape> {};

// Before, a paste of one long line held the flight up for 20 s, and every key typed after it
// for 20 s again. Now the paste goes in a slice at a time, with the flight's ticks between
// the slices, and typing goes on. (The times are reported, not asserted: docs/reliability.md gives
// them.)
TEST_P(PasteShapeTest, APasteOfAnyShapeGoesInWhileTheFlightGoesOnAndTypingFollows) {
  const PasteShape& shape = GetParam();
  LiveWindow live;
  QPlainTextEdit* box = nullptr;
  ASSERT_NO_FATAL_FAILURE(focusHelpText(live, box));
  auto* text = qobject_cast<help::TextBox*>(box);
  ASSERT_NE(text, nullptr);
  const QString stored = text->toPlainText();
  text->moveCursor(QTextCursor::Start);
  const SelectionOwner clipboard("clipboard", shape.text);
  ASSERT_TRUE(clipboard.owning());

  QProcess key;
  key.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+v")});
  ASSERT_TRUE(live.tickUntil([&] { return text->pasting(); }, 30)) << "the paste never began";
  int ticksWhilePasting = 0;
  auto last = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration longest{};
  const QString caption = live.form->windowTitle();
  bool captionChanged = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (text->pasting() && std::chrono::steady_clock::now() < deadline) {
    live.form->tick();
    ++ticksWhilePasting;
    captionChanged = captionChanged || live.form->windowTitle() != caption;
    const auto now = std::chrono::steady_clock::now();
    longest = std::max(longest, now - last);
    last = now;
  }
  key.waitForFinished();
  ASSERT_FALSE(text->pasting()) << "the paste never ended";
  RecordProperty(
      "longest_tick_ms",
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()));
  RecordProperty("ticks_while_pasting", ticksWhilePasting);
  EXPECT_GT(ticksWhilePasting, 1) << "the flight should tick between the slices";
  EXPECT_TRUE(captionChanged) << "the caption's frame rate should change during the paste";

  // The whole paste, as it was (a CR LF line end as one), then the stored text.
  QString pasted = QString::fromLatin1(shape.text);
  pasted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  EXPECT_EQ(text->toPlainText().size(), pasted.size() + stored.size());
  EXPECT_TRUE(text->toPlainText() == pasted + stored) << "the text is not the paste and the help";

  // Typing goes on where the paste ended, and one undo takes the whole paste back.
  const auto typed = std::chrono::steady_clock::now();
  ASSERT_EQ(live.runTicking("xdotool type xyz"), 0);
  ASSERT_TRUE(live.tickUntil(
      [&] { return text->toPlainText().size() == pasted.size() + stored.size() + 3; }, 60));
  RecordProperty("typing_3_keys_ms",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - typed)
                                      .count()));
  EXPECT_TRUE(text->toPlainText() == pasted + QStringLiteral("xyz") + stored);
  text->undo();
  text->undo();
  EXPECT_TRUE(text->toPlainText() == stored) << "the paste should be one step to undo";
}

INSTANTIATE_TEST_SUITE_P(, PasteShapeTest, ::testing::ValuesIn(kPasteShapes),
                         [](const auto& row) { return std::string(row.param.name); });

// A close request that arrives while a paste is still going in ends the program then, not
// once the paste is done.
TEST(PasteEndToEnd, ACloseDuringAPasteEndsTheProgramAtOnce) {
  LiveWindow live;
  QPlainTextEdit* box = nullptr;
  ASSERT_NO_FATAL_FAILURE(focusHelpText(live, box));
  auto* text = qobject_cast<help::TextBox*>(box);
  ASSERT_NE(text, nullptr);
  const SelectionOwner clipboard("clipboard", QByteArray(1000000, '\n'));
  ASSERT_TRUE(clipboard.owning());
  QProcess key;
  key.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+v")});
  ASSERT_TRUE(live.tickUntil([&] { return text->pasting(); }, 30)) << "the paste never began";
  requestClose(std::to_string(live.form->winId()));
  EXPECT_TRUE(live.tickUntil([&] { return live.endStatus.has_value(); }, 30));
  EXPECT_EQ(live.endStatus, 0);
  EXPECT_TRUE(text->pasting()) << "the close should have come before the paste's end";
  key.waitForFinished();
}

}  // namespace

}  // namespace tarvolo
