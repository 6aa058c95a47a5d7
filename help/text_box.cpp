// SPDX-License-Identifier: MIT
#include "help/text_box.h"

#include <QMetaObject>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>

namespace tarvolo::help {

namespace {

bool hasData(const QMimeData* source) { return source != nullptr && !source->formats().isEmpty(); }

/// The longest run of characters in `text` without a space between them.
qsizetype longestWord(QStringView text) {
  qsizetype longest = 0;
  qsizetype run = 0;
  for (const QChar c : text) {
    run = c.isSpace() ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

/// True for a character that ends a line (a paragraph's end or a line break within one).
bool endsLine(QChar c) {
  return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
         c == QChar::ParagraphSeparator;
}

/// The longest run of blanks in `text` (spaces, tabs and the like) within one line.
qsizetype longestBlankRun(QStringView text) {
  qsizetype longest = 0;
  qsizetype run = 0;
  for (const QChar c : text) {
    run = c.isSpace() && !endsLine(c) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

/// The characters at the end of `text` that belong to its last word.
QStringView lastWord(QStringView text) {
  qsizetype start = text.size();
  while (start > 0 && !text.at(start - 1).isSpace()) {
    --start;
  }
  return text.sliced(start);
}

/// The characters at the start of `text` that belong to its first word.
QStringView firstWord(QStringView text) {
  qsizetype end = 0;
  while (end < text.size() && !text.at(end).isSpace()) {
    ++end;
  }
  return text.first(end);
}

/// How many units of the front of `text` the box holds in `room` units. The box keeps a CR LF
/// pair as one line end; a character outside the basic plane is two units and is not split.
qsizetype frontThatFits(QStringView text, qsizetype room) {
  qsizetype held = 0;
  qsizetype taken = 0;
  while (taken < text.size()) {
    const bool pair =
        taken + 1 < text.size() &&
        ((text.at(taken) == QLatin1Char('\r') && text.at(taken + 1) == QLatin1Char('\n')) ||
         (text.at(taken).isHighSurrogate() && text.at(taken + 1).isLowSurrogate()));
    const qsizetype units = pair ? 2 : 1;
    const qsizetype inBox = pair && text.at(taken) == QLatin1Char('\r') ? 1 : units;
    if (held + inBox > room) {
      break;
    }
    held += inBox;
    taken += units;
  }
  return taken;
}

}  // namespace

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent) {
  // Typing and deleting can join words too (a space deleted between two long ones), and
  // runs of blanks. Checked before the document lays the change out.
  connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int) {
    if (!wrapping()) {
      return;
    }
    const QString block = document()->findBlock(position).text();
    stopWrappingIfLongBlankRuns(block);
    if (wrapping() && wordWrapMode() != QTextOption::WrapAnywhere) {
      breakAnywhereIfLongWords(block);
    }
  });
}

bool TextBox::canInsertFromMimeData(const QMimeData* source) const {
  return hasData(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void TextBox::insertFromMimeData(const QMimeData* source) {
  if (pasting() || !hasData(source) || !source->hasText()) {
    return;
  }
  QString text = source->text();
  const QTextCursor cursor = textCursor();
  // The document counts one more character than its text holds (the last paragraph's end).
  const qsizetype kept =
      document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
  const qsizetype room = std::max<qsizetype>(0, kMaximumCharacters - kept);
  if (text.size() > room) {
    text.truncate(frontThatFits(text, room));
    text.squeeze();
  }
  if (text.isEmpty()) {
    return;
  }
  const QTextBlock first = document()->findBlock(cursor.selectionStart());
  const QTextBlock last = document()->findBlock(cursor.selectionEnd());
  const QString before = first.text().left(cursor.selectionStart() - first.position());
  const QString after = last.text().mid(cursor.selectionEnd() - last.position());
  if (wrapping()) {
    // The blanks the paste joins with, before and after it in the same line, count as well.
    stopWrappingIfLongBlankRuns(before + text + after);
  }
  if (wrapping() && wordWrapMode() != QTextOption::WrapAnywhere) {
    // The words the paste joins with, before and after it in the same line, count as well.
    const QStringView pasted(text);
    const bool oneWord = firstWord(pasted).size() == pasted.size();
    const QString joined =
        oneWord ? lastWord(before).toString() + text + firstWord(after).toString()
                : lastWord(before).toString() + firstWord(pasted).toString() + QChar(u' ') +
                      lastWord(pasted).toString() + firstWord(after).toString();
    breakAnywhereIfLongWords(joined);
    breakAnywhereIfLongWords(text);
  }
  pending_ = std::move(text);
  pendingFrom_ = 0;
  pasteCursor_ = cursor;
  firstSlice_ = true;
  setReadOnly(true);
  insertNextSlice();
}

void TextBox::insertNextSlice() {
  qsizetype length = std::min(kPasteSlice, pending_.size() - pendingFrom_);
  const qsizetype end = pendingFrom_ + length;
  // Neither a CR LF pair nor a character of two UTF-16 units is split between slices.
  if (end < pending_.size() &&
      ((pending_.at(end - 1) == QLatin1Char('\r') && pending_.at(end) == QLatin1Char('\n')) ||
       pending_.at(end - 1).isHighSurrogate())) {
    ++length;
  }
  // All slices are one step to undo.
  if (firstSlice_) {
    pasteCursor_.beginEditBlock();
  } else {
    pasteCursor_.joinPreviousEditBlock();
  }
  pasteCursor_.insertText(pending_.mid(pendingFrom_, length));
  pasteCursor_.endEditBlock();
  firstSlice_ = false;
  pendingFrom_ += length;
  setTextCursor(pasteCursor_);
  ensureCursorVisible();
  if (pendingFrom_ < pending_.size()) {
    // Queued: run in the next dispatch of events, after the flight's next tick.
    QMetaObject::invokeMethod(this, &TextBox::insertNextSlice, Qt::QueuedConnection);
    return;
  }
  pending_.clear();
  pending_.squeeze();
  setReadOnly(false);
}

void TextBox::stopWrappingIfLongBlankRuns(QStringView text) {
  if (longestBlankRun(text) > kLongestBlankRunWrapped) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // The lines go on past the right edge: the box scrolls sideways to them.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }
}

void TextBox::breakAnywhereIfLongWords(QStringView text) {
  if (longestWord(text) > kLongestWordWrapped) {
    setWordWrapMode(QTextOption::WrapAnywhere);
  }
}

}  // namespace tarvolo::help
