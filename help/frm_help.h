// SPDX-License-Identifier: MIT
#pragma once
// frmHelp: the help window, a fixed dialog-style top-level window with the flying
// instructions in Text1 and an OKButton that hides it. HelpCommand: the main window's help
// command, which makes the one help window on first use and then shows it.

#include <QPointer>
#include <QWidget>

class QCloseEvent;
class QKeyEvent;
class QResizeEvent;
class QPlainTextEdit;
class QPushButton;

namespace tarvolo::help {

class frmHelp : public QWidget {
  Q_OBJECT

 public:
  /// Builds the window and its controls from the design: the help text scrolled to the
  /// top and the focus on OKButton. The window has no parent and is not shown yet.
  frmHelp();

 signals:
  /// The title bar's close button is discarding this window; it is deleted right after.
  void discarding();

 protected:
  void closeEvent(QCloseEvent* event) override;
  /// Gives the window its fixed size back when another client made it larger.
  void resizeEvent(QResizeEvent* event) override;
  /// Escape hides the window, as OK does, wherever the focus is.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OKButton_Click();

  /// The push button "OK" (tab index 0): a click, Space or Return on it hides the window.
  QPushButton* OKButton = nullptr;
  /// The editable, vertically scrolled text box (tab index 1) with the help text.
  QPlainTextEdit* Text1 = nullptr;
};

/// The help command of the main window's menu: one help window per owner, made on the
/// first command, then only shown and hidden; rebuilt after its close button discarded it.
class HelpCommand {
 public:
  HelpCommand() = default;
  /// Deletes the help window if it still exists.
  ~HelpCommand();
  HelpCommand(const HelpCommand&) = delete;
  HelpCommand& operator=(const HelpCommand&) = delete;

  /// Makes the help window if there is none, then shows it modeless and activates it.
  /// Returns at once.
  void show();
  /// The help window; nullptr before the first command and once its close button has
  /// discarded it.
  frmHelp* window() const { return window_; }

 private:
  QPointer<frmHelp> window_;
};

}  // namespace tarvolo::help
