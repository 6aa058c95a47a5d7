#include "help/text_box.h"

#include <QMimeData>

namespace tarvolo::help {

namespace {

bool hasData(const QMimeData* source) { return source != nullptr && !source->formats().isEmpty(); }

}  // namespace

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent) {}

bool TextBox::canInsertFromMimeData(const QMimeData* source) const {
  return hasData(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void TextBox::insertFromMimeData(const QMimeData* source) {
  if (hasData(source)) {
    QPlainTextEdit::insertFromMimeData(source);
  }
}

}  // namespace tarvolo::help
