// SPDX-License-Identifier: MIT
#include "help/text_box.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace tarvolo::help {

namespace {

bool hasData(const QMimeData* source) { return source != nullptr && !source->formats().isEmpty(); }

}  // namespace

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent) {}

bool TextBox::canInsertFromMimeData(const QMimeData* source) const {
  return hasData(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void TextBox::insertFromMimeData(const QMimeData* source) {
  if (!hasData(source) || !source->hasText()) {
    return;
  }
  QString text = source->text();
  const QTextCursor cursor = textCursor();
  // The document counts one more character than its text holds (the last paragraph's end).
  const qsizetype kept =
      document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
  const qsizetype room = std::max<qsizetype>(0, kMaximumCharacters - kept);
  if (text.size() > room) {
    qsizetype cut = room;
    // A character outside the basic plane is two UTF-16 units; it is not split.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) {
      --cut;
    }
    text.truncate(cut);
    text.squeeze();
  }
  if (!text.isEmpty()) {
    insertPlainText(text);
  }
}

}  // namespace tarvolo::help
