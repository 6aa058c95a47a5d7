// SPDX-License-Identifier: MIT
// Pastes into the help text box near its limit of 1 MiB (1 048 576 UTF-16 units, a line end
// counting one), through the clipboard, as ctrl+v does.
#include "help/text_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QTextCursor>
#include <QTextOption>

#include <ostream>
#include <string>

namespace tarvolo::help {

namespace {

constexpr qsizetype kLimit = 1048576;

/// `units` UTF-16 units of text in lines of 63 letters and a line end.
QString lines(qsizetype units) {
  QString text =
      QString(QStringLiteral("%1\n").arg(QString(63, QLatin1Char('a')))).repeated(units / 64);
  text += QString(units % 64, QLatin1Char('a'));
  return text;
}

class TextBoxTest : public ::testing::Test {
 protected:
  /// Fills the box with `units` units of text, the cursor at its end.
  void fill(qsizetype units) {
    box.setPlainText(lines(units));
    ASSERT_EQ(box.toPlainText().size(), units);
    box.moveCursor(QTextCursor::End);
  }

  /// Pastes `text` from the clipboard and waits until the last slice is in.
  void paste(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    box.paste();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box.pasting(); }, 60000)) << "the paste never ended";
  }

  /// Selects `length` units from `start`.
  void select(qsizetype start, qsizetype length) {
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(static_cast<int>(start));
    cursor.setPosition(static_cast<int>(start + length), QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
  }

  TextBox box;
};

// What a paste puts into a box that holds `held` units, with `selected` of them selected at its
// end: the front of the paste, up to the box's limit.
struct LimitCase {
  const char* name;
  qsizetype held;
  qsizetype selected;
  qsizetype pasted;
  qsizetype inserted;  // of the paste's units
};

void PrintTo(const LimitCase& row, std::ostream* out) { *out << row.name; }

class PasteLimitTest : public TextBoxTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(PasteLimitTest, APasteFillsTheBoxUpToItsLimit) {
  const LimitCase& row = GetParam();
  ASSERT_NO_FATAL_FAILURE(fill(row.held));
  select(row.held - row.selected, row.selected);
  QString pasted;
  for (qsizetype i = 0; i < row.pasted; ++i) {
    pasted += QLatin1Char(i % 64 == 63 ? '\n' : 'b');
  }
  ASSERT_NO_FATAL_FAILURE(paste(pasted));
  const QString now = box.toPlainText();
  EXPECT_EQ(now.size(), row.held - row.selected + row.inserted);
  EXPECT_EQ(QStringView(now).sliced(row.held - row.selected),
            QStringView(pasted).first(row.inserted));
}

INSTANTIATE_TEST_SUITE_P(
    , PasteLimitTest,
    ::testing::Values(LimitCase{"AllFits", 1000, 0, 5000, 5000},
                      LimitCase{"FitsToTheLastUnit", 1048576 - 5000, 0, 5000, 5000},
                      LimitCase{"OneUnitTooMany", 1048576 - 5000, 0, 5001, 5000},
                      LimitCase{"TheFrontOfALargeOne", 1000, 0, 2000000, 1047576},
                      LimitCase{"NothingIntoAFullBox", 1048576, 0, 10, 0},
                      LimitCase{"OverASelectionInAFullBox", 1048576, 10, 3, 3},
                      LimitCase{"OverASelectionInAFullBoxCut", 1048576, 10, 30, 10}),
    [](const auto& row) { return std::string(row.param.name); });

// A character outside the basic plane is two UTF-16 units: where the limit falls between
// them, the paste ends before it rather than with the first unit alone.
TEST_F(TextBoxTest, APasteCutAtTheLimitKeepsNoHalfCharacter) {
  ASSERT_NO_FATAL_FAILURE(fill(kLimit - 5));
  const QString plane1 = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600, two units
  ASSERT_NO_FATAL_FAILURE(paste(plane1.repeated(10)));
  const QString now = box.toPlainText();
  EXPECT_EQ(now.size(), kLimit - 1);
  EXPECT_EQ(now.right(4), plane1.repeated(2));
}

// A long paste goes in slices; a character of two UTF-16 units or a CR LF pair where one
// slice ends and the next begins stays whole: the box holds the paste as it was, the pair
// as one line end.
struct SliceEdgeCase {
  const char* name;
  const char* atTheEdge;  // UTF-8, two UTF-16 units
  const char* held;       // what the box holds of them
};

void PrintTo(const SliceEdgeCase& row, std::ostream* out) { *out << row.name; }

class SliceEdgeTest : public TextBoxTest, public ::testing::WithParamInterface<SliceEdgeCase> {};

TEST_P(SliceEdgeTest, WhatStraddlesTwoSlicesStaysWhole) {
  const SliceEdgeCase& row = GetParam();
  const QString front(TextBox::kPasteSlice - 1, QLatin1Char('a'));
  const QString back(10, QLatin1Char('b'));
  ASSERT_NO_FATAL_FAILURE(paste(front + QString::fromUtf8(row.atTheEdge) + back));
  EXPECT_TRUE(box.toPlainText() == front + QString::fromUtf8(row.held) + back)
      << box.toPlainText().sliced(front.size() - 2, 6).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Slices, SliceEdgeTest,
                         ::testing::Values(SliceEdgeCase{"ACharacterOutsideTheBasicPlane",
                                                         "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                                           SliceEdgeCase{"ACrLfPair", "\r\n", "\n"}),
                         [](const auto& row) { return std::string(row.param.name); });

// The box keeps a CR LF pair as one line end, and so does the limit: a paste of CR LF lines
// fills the box to the limit, not to the limit less a unit a line.
TEST_F(TextBoxTest, ALineEndOfCrAndLfCountsOneTowardTheLimit) {
  ASSERT_NO_FATAL_FAILURE(fill(kLimit - 100));
  ASSERT_NO_FATAL_FAILURE(paste(QStringLiteral("b\r\n").repeated(100)));
  const QString now = box.toPlainText();
  EXPECT_EQ(now.size(), kLimit);
  EXPECT_TRUE(QStringView(now).sliced(kLimit - 100) == QStringLiteral("b\n").repeated(50));
}

// Typing is not limited: in a box that typing has taken past the limit, a paste over a
// selection brings the box back to the limit, with the front of the paste.
TEST_F(TextBoxTest, APasteOverASelectionInAnOverfullBoxBringsItToTheLimit) {
  ASSERT_NO_FATAL_FAILURE(fill(kLimit));
  QTest::keyClicks(&box, "xyz");
  ASSERT_EQ(box.toPlainText().size(), kLimit + 3);
  select(kLimit + 3 - 5, 5);  // the last letter, the line end and the typed "xyz"
  ASSERT_NO_FATAL_FAILURE(paste(QStringLiteral("12345678")));
  const QString now = box.toPlainText();
  EXPECT_EQ(now.size(), kLimit);
  EXPECT_TRUE(now.endsWith(QStringLiteral("aa12"))) << now.right(10).toStdString();
}

// Each paste is one step to undo of its own, however many slices it went in as.
TEST_F(TextBoxTest, TwoPastesInARowAreTwoStepsToUndo) {
  const QString large(TextBox::kPasteSlice + 10, QLatin1Char('a'));
  ASSERT_NO_FATAL_FAILURE(paste(large));
  ASSERT_NO_FATAL_FAILURE(paste(QStringLiteral("bcd")));
  ASSERT_NO_FATAL_FAILURE(paste(large));
  box.undo();
  EXPECT_TRUE(box.toPlainText() == large + QStringLiteral("bcd"));
  box.undo();
  EXPECT_TRUE(box.toPlainText() == large);
}

// Qt's word wrap is quadratic in a word wider than the box, and Qt 6.8's never ends on a
// line with a long run of spaces: the box breaks anywhere once a word passes 10 000
// letters, and wraps no lines once a run of blanks passes 32 768, however the word or the
// run came together.
struct WrapCase {
  const char* name;
  QString held;  // the box's text before, the cursor at `at`
  qsizetype at;
  QString pasted;  // pasted at the cursor, or nothing
  QString typed;   // then typed, or nothing
  bool anywhere;   // lines break anywhere
  bool wraps;      // lines wrap at all
};

void PrintTo(const WrapCase& row, std::ostream* out) { *out << row.name; }

class WrapTest : public TextBoxTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapTest, TheBoxWrapsAsItsLongestWordAndBlankRunAllow) {
  const WrapCase& row = GetParam();
  box.setPlainText(row.held);
  QTextCursor cursor = box.textCursor();
  cursor.setPosition(static_cast<int>(row.at));
  box.setTextCursor(cursor);
  if (!row.pasted.isEmpty()) {
    ASSERT_NO_FATAL_FAILURE(paste(row.pasted));
  }
  if (!row.typed.isEmpty()) {
    QTest::keyClicks(&box, row.typed);
  }
  EXPECT_EQ(box.wordWrapMode() == QTextOption::WrapAnywhere, row.anywhere);
  EXPECT_EQ(box.lineWrapMode() != QPlainTextEdit::NoWrap, row.wraps);
}

QString letters(qsizetype n) { return QString(n, QLatin1Char('a')); }
QString spaces(qsizetype n) { return QString(n, QLatin1Char(' ')); }

INSTANTIATE_TEST_SUITE_P(
    Wrap, WrapTest,
    ::testing::Values(
        WrapCase{"AWordOfTenThousandLetters", {}, 0, letters(10000), {}, false, true},
        WrapCase{"AWordOfOneLetterMore", {}, 0, letters(10001), {}, true, true},
        WrapCase{
            "APasteLongerThanASlice", {}, 0, letters(TextBox::kPasteSlice + 5), {}, true, true},
        WrapCase{"ALongWordOnALineAmidAPaste",
                 {},
                 0,
                 QStringLiteral("b\n") + letters(10001) + QStringLiteral("\nb"),
                 {},
                 true,
                 true},
        WrapCase{
            "APasteJoiningTheWordBeforeIt", letters(5000), 5000, letters(5001), {}, true, true},
        WrapCase{"APasteJoiningTheWordAfterIt", letters(5000), 0, letters(5001), {}, true, true},
        WrapCase{"TwoWordsOfTheLimitApart",
                 {},
                 0,
                 letters(10000) + u' ' + letters(10000),
                 {},
                 false,
                 true},
        WrapCase{"ALetterTypedOntoAWordOfTheLimit",
                 letters(10000),
                 10000,
                 {},
                 QStringLiteral("a"),
                 true,
                 true},
        WrapCase{"ARunOf32768Spaces", {}, 0, spaces(32768) + u'a', {}, false, true},
        WrapCase{"TwoRunsOnTwoLines",
                 {},
                 0,
                 spaces(20000) + u'\n' + spaces(20000) + u'a',
                 {},
                 false,
                 true},
        WrapCase{"ARunOfOneSpaceMore", {}, 0, spaces(32769) + u'a', {}, false, false},
        WrapCase{"ASpaceTypedOntoARunOfTheLimit",
                 spaces(32768) + u'a',
                 0,
                 {},
                 QStringLiteral(" "),
                 false,
                 false}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace

}  // namespace tarvolo::help
