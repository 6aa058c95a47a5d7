// SPDX-License-Identifier: MIT
#pragma once
// TextBox: the help window's editable text box. Pasting takes the text of the clipboard or
// the primary selection when it has some and inserts nothing otherwise: Qt 6.4 reads past
// an empty list of formats when nobody owns the selection, and would crash. A paste or a
// drop inserts no more than fits in kMaximumCharacters; the rest is left out.

#include <QPlainTextEdit>

class QMimeData;

namespace tarvolo::help {

class TextBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  /// The most text (UTF-16 units, a line end counting as one) a paste or drop fills the box
  /// up to: 1 MiB. Laying out tens of megabytes stopped the flight for seconds.
  static constexpr qsizetype kMaximumCharacters = 1 << 20;

  explicit TextBox(QWidget* parent = nullptr);

 protected:
  /// False for missing data or data without any format; otherwise as a plain text edit.
  bool canInsertFromMimeData(const QMimeData* source) const override;
  /// Inserts nothing for missing data or data without text; otherwise its text as plain
  /// text, cut where the box would hold more than kMaximumCharacters.
  void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace tarvolo::help
