#pragma once
// TextBox: the help window's editable text box. Pasting takes the text of the clipboard or
// the primary selection when it has some and inserts nothing otherwise: Qt 6.4 reads past
// an empty list of formats when nobody owns the selection, and would crash.

#include <QPlainTextEdit>

class QMimeData;

namespace tarvolo::help {

class TextBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TextBox(QWidget* parent = nullptr);

 protected:
  /// False for missing data or data without any format; otherwise as a plain text edit.
  bool canInsertFromMimeData(const QMimeData* source) const override;
  /// Inserts nothing for missing data or data without any format; otherwise as a plain
  /// text edit.
  void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace tarvolo::help
