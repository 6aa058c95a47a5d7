// SPDX-License-Identifier: MIT
#pragma once
// Counts the paint events a widget receives, for the tests of what is repainted when.

#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QString>
#include <QWidget>

namespace tarvolo {

/// Counts the paint events `widget` receives; a label's text at its last paint is `text`.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget& widget) : widget_(widget) { widget.installEventFilter(this); }
  int paints = 0;
  QString text;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (object == &widget_ && event->type() == QEvent::Paint) {
      ++paints;
      if (const auto* label = qobject_cast<const QLabel*>(&widget_)) {
        text = label->text();
      }
    }
    return false;
  }

 private:
  QWidget& widget_;
};

}  // namespace tarvolo
