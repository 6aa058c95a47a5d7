// SPDX-License-Identifier: MIT
#include "help/frm_help.h"

#include "help/help_text.h"
#include "help/text_box.h"
#include "tests/help/help_lines.h"
#include "tests/support/named_child.h"
#include "tests/support/private_display.h"
#include "tests/support/x_windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tarvolo::help {

namespace {

// How long a wait for the X server may last before the test fails, in milliseconds.
constexpr int kWindowWaitMs = 5000;

// The stored help text's lines.
std::vector<QString> storedLines() {
  std::vector<QString> lines;
  for (const std::string& line : linesOf(helpText())) {
    lines.push_back(QString::fromStdString(line));
  }
  return lines;
}

// The text the box holds: each stored line ended by one LF.
QString boxText() {
  QString text;
  for (const QString& line : storedLines()) {
    text += line + QLatin1Char('\n');
  }
  return text;
}

// Runs the deletions that deleteLater() has queued.
void runDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The help windows that exist, shown or not.
int helpWindowCount() {
  runDeferredDeletes();
  int count = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<frmHelp*>(w) != nullptr) ++count;
  }
  return count;
}

// Activates a shown top-level window and waits until it is active. Without a window
// manager, Qt's request carries this client's last server time, which the X server ignores
// once another client on the same display has moved the focus later; so the test also
// sets the focus at the current time, and asks again if the focus was taken meanwhile.
bool activate(QWidget* window) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    window->activateWindow();
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    std::free(xcb_request_check(
        connection,
        xcb_set_input_focus_checked(connection, XCB_INPUT_FOCUS_PARENT,
                                    static_cast<xcb_window_t>(window->winId()), XCB_CURRENT_TIME)));
    xcb_disconnect(connection);
    if (QTest::qWaitForWindowActive(window, kWindowWaitMs / 5)) return true;
  }
  return false;
}

// After a window was hidden: waits until it has also lost the activation.
void waitUntilInactive(QWidget* window) {
  EXPECT_TRUE(
      QTest::qWaitFor([window] { return QGuiApplication::focusWindow() != window->windowHandle(); },
                      kWindowWaitMs));
}

class FrmHelpTest : public ::testing::Test {
 protected:
  void TearDown() override { runDeferredDeletes(); }

  // The help command, then waits until the window is on the screen and active.
  frmHelp* showHelp() {
    help.show();
    frmHelp* window = help.window();
    if (window == nullptr) {
      ADD_FAILURE() << "the help command made no window";
      return nullptr;
    }
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
    EXPECT_TRUE(activate(window));
    return window;
  }

  HelpCommand help;
};

TEST_F(FrmHelpTest, FirstCommandMakesOneShownActiveModelessWindow) {
  EXPECT_EQ(help.window(), nullptr);
  EXPECT_EQ(helpWindowCount(), 0);
  help.show();
  frmHelp* window = help.window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(helpWindowCount(), 1);
  EXPECT_TRUE(window->isVisible());
  // Activated by the command itself; the command is repeated only if another client on
  // the same display took the focus at a later server time.
  bool active = QTest::qWaitForWindowActive(window, kWindowWaitMs / 5);
  for (int attempt = 0; !active && attempt < 4; ++attempt) {
    help.show();
    active = QTest::qWaitForWindowActive(window, kWindowWaitMs / 5);
  }
  EXPECT_TRUE(active);
  EXPECT_EQ(help.window(), window);
  EXPECT_EQ(window->windowTitle(), "Help");
  EXPECT_EQ(window->windowModality(), Qt::NonModal);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FrmHelpTest, OpensWithOkFocusedAndTextAtTheTop) {
  frmHelp* window = showHelp();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), &namedChild<QPushButton>(*window, "OKButton"));
  EXPECT_EQ(namedChild<QPlainTextEdit>(*window, "Text1").verticalScrollBar()->value(), 0);
  EXPECT_EQ(namedChild<QPlainTextEdit>(*window, "Text1").textCursor().position(), 0);
}

TEST_F(FrmHelpTest, WindowIsAnUnownedFixedToolWindowWithOnlyACloseButton) {
  frmHelp* window = showHelp();
  ASSERT_NE(window, nullptr);
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_EQ(window->parentWidget(), nullptr);
  EXPECT_EQ(window->windowHandle()->transientParent(), nullptr);
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(window->minimumSize(), QSize(393, 270));
  EXPECT_EQ(window->maximumSize(), QSize(393, 270));
}

// 15 twips to the pixel: client area 5895 x 4050 at (2760, 3750), OK at 120, 3600 sized
// 1215 x 375, the text box at 0, 0 sized 5895 x 3525.
TEST_F(FrmHelpTest, ClientAreaAndControlsSitAtTheirDesignPlaces) {
  frmHelp* window = showHelp();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->geometry(), QRect(184, 250, 393, 270));
  EXPECT_EQ(window->mapToGlobal(QPoint(0, 0)), QPoint(184, 250));
  EXPECT_EQ(namedChild<QPushButton>(*window, "OKButton").geometry(), QRect(8, 240, 81, 25));
  EXPECT_EQ(namedChild<QPlainTextEdit>(*window, "Text1").geometry(), QRect(0, 0, 393, 235));
}

TEST_F(FrmHelpTest, ControlsAreSetUpAsDesigned) {
  frmHelp* window = showHelp();
  ASSERT_NE(window, nullptr);
  QPushButton* ok = &namedChild<QPushButton>(*window, "OKButton");
  QPlainTextEdit* text = &namedChild<QPlainTextEdit>(*window, "Text1");
  EXPECT_EQ(ok->objectName(), "OKButton");
  EXPECT_EQ(ok->text(), "OK");
  EXPECT_EQ(text->objectName(), "Text1");
  EXPECT_FALSE(text->isReadOnly());
  EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

// Like any focused push button, OK takes Return while it has the focus; the window itself
// has no default button that Return elsewhere would press.
TEST_F(FrmHelpTest, OkIsNotTheDefaultButtonWhileTheTextHasTheFocus) {
  frmHelp* window = showHelp();
  ASSERT_NE(window, nullptr);
  namedChild<QPlainTextEdit>(*window, "Text1").setFocus();
  ASSERT_EQ(QApplication::focusWidget(), &namedChild<QPlainTextEdit>(*window, "Text1"));
  EXPECT_FALSE(namedChild<QPushButton>(*window, "OKButton").isDefault());
}

TEST_F(FrmHelpTest, TabGoesFromOkToTheTextAndBack) {
  frmHelp* window = showHelp();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(QApplication::focusWidget(), &namedChild<QPushButton>(*window, "OKButton"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), &namedChild<QPlainTextEdit>(*window, "Text1"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), &namedChild<QPushButton>(*window, "OKButton"));
  EXPECT_EQ(namedChild<QPlainTextEdit>(*window, "Text1").toPlainText().count(QChar('\t')), 0);
}

// The box shows the 26 stored lines as paragraphs; the paragraph after the last line end
// is the empty one where the caret can go below the text.
TEST_F(FrmHelpTest, TextBoxShowsThe26StoredLines) {
  frmHelp* window = showHelp();
  ASSERT_NE(window, nullptr);
  const QTextDocument* document = namedChild<QPlainTextEdit>(*window, "Text1").document();
  const std::vector<QString> lines = storedLines();
  ASSERT_EQ(lines.size(), 26u);
  ASSERT_EQ(document->blockCount(), 27);
  QTextBlock block = document->firstBlock();
  for (const QString& line : lines) {
    EXPECT_EQ(block.text(), line);
    block = block.next();
  }
  EXPECT_TRUE(block.text().isEmpty());
  EXPECT_FALSE(block.next().isValid());

  EXPECT_EQ(namedChild<QPlainTextEdit>(*window, "Text1").toPlainText(), boxText());
}

TEST_F(FrmHelpTest, LongLinesWrapAtTheRightEdgeOfTheBox) {
  frmHelp* window = showHelp();
  ASSERT_NE(window, nullptr);
  QPlainTextEdit* text = &namedChild<QPlainTextEdit>(*window, "Text1");
  EXPECT_FALSE(text->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(text->verticalScrollBar()->isVisible());
  EXPECT_GT(text->verticalScrollBar()->maximum(), 0);
  const qreal boxWidth = text->viewport()->width();
  int wrappedBlocks = 0;
  for (QTextBlock block = text->document()->firstBlock(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    if (layout->lineCount() > 1) ++wrappedBlocks;
    for (int i = 0; i < layout->lineCount(); ++i) {
      EXPECT_LE(layout->lineAt(i).naturalTextWidth(), boxWidth) << block.text().toStdString();
    }
  }
  EXPECT_GT(wrappedBlocks, 0);
}

TEST_F(FrmHelpTest, OkHidesTheWindowWithoutDestroyingIt) {
  QPointer<frmHelp> window = showHelp();
  ASSERT_NE(window, nullptr);
  QTest::mouseClick(&namedChild<QPushButton>(*window, "OKButton"), Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  runDeferredDeletes();
  ASSERT_FALSE(window.isNull());
  EXPECT_EQ(help.window(), window);
  EXPECT_EQ(helpWindowCount(), 1);
}

struct KeyCase {
  const char* name;
  bool onOkButton;  // otherwise in the text box
  Qt::Key key;
  bool hides;
};

// OK is not the default button: only keys on the button itself press it. Escape closes the
// window as OK does, wherever the focus is.
TEST_F(FrmHelpTest, KeysPressOkOnlyWhenItHasTheFocusEscapeAlways) {
  const KeyCase cases[] = {
      {"Space on OK", true, Qt::Key_Space, true},
      {"Return on OK", true, Qt::Key_Return, true},
      {"Enter on OK", true, Qt::Key_Enter, true},
      {"Escape on OK", true, Qt::Key_Escape, true},
      {"Return in the text", false, Qt::Key_Return, false},
      {"Escape in the text", false, Qt::Key_Escape, true},
      {"Space in the text", false, Qt::Key_Space, false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    frmHelp* window = showHelp();
    ASSERT_NE(window, nullptr);
    QWidget* target = c.onOkButton
                          ? static_cast<QWidget*>(&namedChild<QPushButton>(*window, "OKButton"))
                          : &namedChild<QPlainTextEdit>(*window, "Text1");
    target->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), target);
    QTest::keyClick(target, c.key);
    EXPECT_EQ(window->isVisible(), !c.hides);
    EXPECT_EQ(help.window(), window);
    window->hide();
    waitUntilInactive(window);
  }
}

TEST_F(FrmHelpTest, TypingEditsTheText) {
  frmHelp* window = showHelp();
  ASSERT_NE(window, nullptr);
  namedChild<QPlainTextEdit>(*window, "Text1").setFocus();
  QTest::keyClicks(&namedChild<QPlainTextEdit>(*window, "Text1"), "My notes");
  QTest::keyClick(&namedChild<QPlainTextEdit>(*window, "Text1"), Qt::Key_Return);
  EXPECT_TRUE(namedChild<QPlainTextEdit>(*window, "Text1")
                  .toPlainText()
                  .startsWith("My notes\nHow to start from the Runway\n"));
}

// Pastes of spaces before the help's first word: the runs of spaces before it, pasted one
// after another at the start of the box.
struct BlankRunCase {
  const char* name;
  std::vector<int> pastes;  // spaces in each paste
};

void PrintTo(const BlankRunCase& row, std::ostream* out) { *out << row.name; }

class BlankRunTest : public FrmHelpTest, public ::testing::WithParamInterface<BlankRunCase> {};

// Qt 6.8 never finished laying out a line in which 65 536 spaces stood before a word: the
// program froze in the first slice of such a paste. Every paste goes in whole, the help
// after it as it was; where the run is that long, the box scrolls sideways to the word.
TEST_P(BlankRunTest, APasteOfSpacesBeforeAWordGoesInWhole) {
  frmHelp* window = showHelp();
  ASSERT_NE(window, nullptr);
  auto* text = qobject_cast<TextBox*>(&namedChild<QPlainTextEdit>(*window, "Text1"));
  ASSERT_NE(text, nullptr);
  text->setFocus();
  QString expected = boxText();
  int run = 0;
  for (const int spaces : GetParam().pastes) {
    text->moveCursor(QTextCursor::Start);
    QGuiApplication::clipboard()->setText(QString(spaces, QLatin1Char(' ')));
    text->paste();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text->pasting(); }, 60000))
        << "the paste never ended";
    expected.prepend(QString(spaces, QLatin1Char(' ')));
    run += spaces;
  }
  EXPECT_TRUE(text->toPlainText() == expected) << "the text is not the spaces and the help";
  if (run >= 65536) {
    text->moveCursor(QTextCursor::Start);
    text->moveCursor(QTextCursor::NextWord);
    QTest::qWait(50);
    EXPECT_GT(text->horizontalScrollBar()->maximum(), 0) << "the first word cannot be reached";
    EXPECT_GT(text->horizontalScrollBar()->value(), 0) << "the first word is not shown";
  }
}

INSTANTIATE_TEST_SUITE_P(, BlankRunTest,
                         ::testing::Values(BlankRunCase{"OnePasteOf65536", {65536}},
                                           BlankRunCase{"OnePasteOf200000", {200000}},
                                           BlankRunCase{"TwoPastesJoinedTo70000", {30000, 40000}},
                                           BlankRunCase{"TwoPastesJoinedTo60000", {30000, 30000}}),
                         [](const auto& row) { return std::string(row.param.name); });

enum class Step { Help, Ok, CloseButton, DeleteRequest };

struct LifecycleCase {
  const char* name;
  std::vector<Step> afterEditing;  // what follows the first command and the edits
  bool sameWindow;                 // the first window is still the one shown
};

// The first command opens the window; the user types, moves the caret and scrolls; then
// the steps of each case run. The window must end up shown, and either keep everything
// or be the stored design again.
TEST_F(FrmHelpTest, LifecycleKeepsOrDiscardsTheWindowAndItsState) {
  const LifecycleCase cases[] = {
      {"help again while shown", {Step::Help}, true},
      {"OK, then help", {Step::Ok, Step::Help}, true},
      {"OK, help, OK, help", {Step::Ok, Step::Help, Step::Ok, Step::Help}, true},
      {"close button, then help", {Step::CloseButton, Step::Help}, false},
      {"window manager's delete request, then help", {Step::DeleteRequest, Step::Help}, false},
      {"OK, help, close button, help",
       {Step::Ok, Step::Help, Step::CloseButton, Step::Help},
       false},
  };
  const QString typed = QStringLiteral("typed ");
  constexpr int scrolledTo = 7;
  for (const LifecycleCase& c : cases) {
    SCOPED_TRACE(c.name);
    QPointer<frmHelp> first = showHelp();
    ASSERT_NE(first, nullptr);
    QPlainTextEdit* text = &namedChild<QPlainTextEdit>(*first, "Text1");
    text->setFocus();
    QTest::keyClicks(text, typed);
    text->verticalScrollBar()->setValue(scrolledTo);
    ASSERT_EQ(text->verticalScrollBar()->value(), scrolledTo);

    for (const Step step : c.afterEditing) {
      frmHelp* current = help.window();
      switch (step) {
        case Step::Help: showHelp(); break;
        case Step::Ok:
          ASSERT_NE(current, nullptr);
          QTest::mouseClick(&namedChild<QPushButton>(*current, "OKButton"), Qt::LeftButton);
          EXPECT_FALSE(current->isVisible());
          waitUntilInactive(current);
          break;
        case Step::CloseButton:
          ASSERT_NE(current, nullptr);
          current->close();
          EXPECT_EQ(help.window(), nullptr);
          break;
        case Step::DeleteRequest: {
          ASSERT_NE(current, nullptr);
          QPointer<frmHelp> closing = current;
          requestClose(std::to_string(current->winId()));
          EXPECT_TRUE(QTest::qWaitFor([&] { return closing.isNull() || !closing->isVisible(); },
                                      kWindowWaitMs));
          EXPECT_EQ(help.window(), nullptr);
          break;
        }
      }
    }

    frmHelp* shown = help.window();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(helpWindowCount(), 1);
    EXPECT_EQ(first.isNull(), !c.sameWindow);
    const QString expectedText = boxText();
    if (c.sameWindow) {
      EXPECT_EQ(shown, first.data());
      EXPECT_EQ(namedChild<QPlainTextEdit>(*shown, "Text1").toPlainText(), typed + expectedText);
      EXPECT_EQ(namedChild<QPlainTextEdit>(*shown, "Text1").verticalScrollBar()->value(),
                scrolledTo);
      EXPECT_EQ(namedChild<QPlainTextEdit>(*shown, "Text1").textCursor().position(), typed.size());
    } else {
      EXPECT_EQ(namedChild<QPlainTextEdit>(*shown, "Text1").toPlainText(), expectedText);
      EXPECT_EQ(namedChild<QPlainTextEdit>(*shown, "Text1").verticalScrollBar()->value(), 0);
      EXPECT_EQ(namedChild<QPlainTextEdit>(*shown, "Text1").textCursor().position(), 0);
      EXPECT_EQ(QApplication::focusWidget(), &namedChild<QPushButton>(*shown, "OKButton"));
    }
    shown->close();
    runDeferredDeletes();
  }
}

// Another top-level window, as the main window is, keeps its focus widget while the help
// window is active and gets it back once it is active again.
TEST_F(FrmHelpTest, OtherWindowGetsItsFocusBackAfterOk) {
  QWidget mainWindow;
  mainWindow.setGeometry(600, 100, 200, 150);
  auto* canvas = new QWidget(&mainWindow);
  canvas->setFocusPolicy(Qt::StrongFocus);
  canvas->setGeometry(0, 0, 200, 150);
  mainWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow, kWindowWaitMs));
  ASSERT_TRUE(activate(&mainWindow));
  canvas->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), canvas);

  frmHelp* window = showHelp();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), &namedChild<QPushButton>(*window, "OKButton"));
  EXPECT_FALSE(canvas->hasFocus());

  QTest::keyClick(&namedChild<QPushButton>(*window, "OKButton"), Qt::Key_Space);
  ASSERT_FALSE(window->isVisible());
  ASSERT_TRUE(activate(&mainWindow));
  EXPECT_EQ(QApplication::focusWidget(), canvas);
}

}  // namespace

}  // namespace tarvolo::help
