// SPDX-License-Identifier: MIT
#include "help/frm_help.h"

#include "canvas/x11_window_watch.h"
#include "design/twips.h"
#include "design/window_size.h"
#include "help/help_text.h"
#include "help/text_box.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QString>
#include <QWindow>

namespace tarvolo::help {

namespace {

// A fixed dialog frame with only a close button. Qt::Tool rather than Qt::Dialog: with
// no parent, a dialog gets a task-bar entry from many window managers, while a tool
// (utility) window gets none.
constexpr Qt::WindowFlags kHelpWindowFlags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The stored text ends its lines with CR LF; a Qt text document keeps paragraphs rather
// than line-end characters, so the box is given one LF per line.
QString textForBox() {
  const std::string_view stored = helpText();
  QString text = QString::fromLatin1(stored.data(), static_cast<qsizetype>(stored.size()));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

}  // namespace

frmHelp::frmHelp() : QWidget(nullptr, kHelpWindowFlags) {
  setObjectName(QStringLiteral("frmHelp"));
  setWindowTitle(QStringLiteral("Help"));
  // The close button discards the window and its controls; the next command builds them anew.
  setAttribute(Qt::WA_DeleteOnClose);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(rectFromTwips(120, 3600, 1215, 375));
  // Lets Return press the button while it has the focus; it never becomes the window's
  // default button, so Return typed into the text box does not reach it.
  OKButton->setAutoDefault(true);
  OKButton->setDefault(false);
  connect(OKButton, &QPushButton::clicked, this, &frmHelp::OKButton_Click);

  Text1 = new TextBox(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setGeometry(rectFromTwips(0, 0, 5895, 3525));
  Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Tab moves through the tab order, as in the rest of the window, instead of typing a tab.
  Text1->setTabChangesFocus(true);
  Text1->setPlainText(textForBox());

  setTabOrder(OKButton, Text1);
  OKButton->setFocus();

  const QRect client = rectFromTwips(2760, 3750, 5895, 4050);
  setFixedSize(client.size());
  setGeometry(client);
}

void frmHelp::closeEvent(QCloseEvent* event) {
  emit discarding();
  QWidget::closeEvent(event);
}

void frmHelp::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A fixed size is only a hint to window managers; any X client can still resize the
  // window, and Qt would paint a window image of that size.
  if (exceeds(event->size(), maximumSize())) {
    resize(event->size().boundedTo(maximumSize()));
  }
}

void frmHelp::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    OKButton_Click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void frmHelp::OKButton_Click() { hide(); }

HelpCommand::~HelpCommand() { delete window_.data(); }

void HelpCommand::show() {
  if (!window_) {
    window_ = new frmHelp;
    // Forget the window at once: it is deleted only later, and the next command must
    // build a new one rather than show the discarded one.
    QObject::connect(window_, &frmHelp::discarding, window_, [this] { window_.clear(); });
    // Destroyed by another client, the window is discarded as by its close button.
    canvas::watchNativeDestruction(*window_, [this] {
      if (window_) {
        window_->deleteLater();
        window_.clear();
      }
    });
  }
  frmHelp& help = *window_;
  if (help.isMinimized()) {
    help.setWindowState(help.windowState() & ~Qt::WindowMinimized);
  } else if (help.isVisible() && help.windowHandle() != nullptr &&
             !help.windowHandle()->isExposed()) {
    // Unmapped by another client (or on another desktop), the window is still shown to Qt,
    // which would do nothing: it is hidden first, so that showing maps it again.
    help.hide();
  }
  help.show();
  help.raise();
  help.activateWindow();
}

}  // namespace tarvolo::help
