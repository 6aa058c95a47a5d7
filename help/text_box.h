// SPDX-License-Identifier: MIT
#pragma once
// TextBox: the help window's editable text box. Pasting takes the text of the clipboard or
// the primary selection when it has some and inserts nothing otherwise: Qt 6.4 reads past
// an empty list of formats when nobody owns the selection, and would crash. A paste or a
// drop inserts no more than fits in kMaximumCharacters; the rest is left out. A large one
// goes in a slice at a time, so that the flight goes on between the slices.

#include <QPlainTextEdit>
#include <QString>
#include <QStringView>
#include <QTextCursor>

class QMimeData;

namespace tarvolo::help {

class TextBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  /// The most text (UTF-16 units, a line end counting as one) a paste or drop fills the box
  /// up to: 1 MiB. Laying out tens of megabytes stopped the flight for seconds.
  static constexpr qsizetype kMaximumCharacters = 1 << 20;
  /// A paste or drop goes in at most this many UTF-16 units a turn of the event loop: Qt's
  /// document takes about 1.2 µs for each line it adds, and lays out a changed paragraph
  /// whole, so a slice of 64 Ki costs at most about 0.1 s.
  static constexpr qsizetype kPasteSlice = 1 << 16;
  /// Qt's word wrap looks for a word's end again for every line of a word longer than the
  /// box is wide: a word of a million letters took 25 s to lay out. Once the text holds a
  /// word longer than this, the box breaks lines anywhere at its right edge instead (for
  /// the rest of the window's life, so that undoing a deletion cannot bring the word back
  /// under word wrap).
  static constexpr qsizetype kLongestWordWrapped = 10000;
  /// Qt 6.8 never finishes wrapping a line in which a run of 65 536 spaces stands before
  /// more text (Qt 6.4 takes milliseconds): the first slice of a paste of spaces at the
  /// start of the help froze the program. Once the text holds a run of spaces (or other
  /// blanks within a line) longer than this, the box wraps no lines at all and scrolls
  /// sideways instead (for the rest of the window's life, as above); the text is kept as it
  /// is.
  static constexpr qsizetype kLongestBlankRunWrapped = 1 << 15;

  explicit TextBox(QWidget* parent = nullptr);

  /// True while a paste or drop is still going in; the box takes no typing meanwhile.
  bool pasting() const { return !pending_.isEmpty(); }

 protected:
  /// False for missing data or data without any format; otherwise as a plain text edit.
  bool canInsertFromMimeData(const QMimeData* source) const override;
  /// Inserts nothing for missing data or data without text, or while a paste is still going
  /// in; otherwise its text as plain text, cut where the box would hold more than
  /// kMaximumCharacters, a slice at a time, as one step to undo.
  void insertFromMimeData(const QMimeData* source) override;

 private:
  /// Inserts the next slice of the pending paste and, while some is left, asks for the next
  /// turn of the event loop.
  void insertNextSlice();
  /// Breaks lines anywhere from now on when `text` holds a word longer than
  /// kLongestWordWrapped.
  void breakAnywhereIfLongWords(QStringView text);
  /// Wraps no lines from now on when `text` holds a run of blanks longer than
  /// kLongestBlankRunWrapped.
  void stopWrappingIfLongBlankRuns(QStringView text);
  /// Whether the box still wraps lines.
  bool wrapping() const { return lineWrapMode() != QPlainTextEdit::NoWrap; }

  QString pending_;
  qsizetype pendingFrom_ = 0;
  QTextCursor pasteCursor_;
  bool firstSlice_ = true;
};

}  // namespace tarvolo::help
