// SPDX-License-Identifier: MIT
#include "ui/flight_message.h"

#include "flight/flight_messages.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>

#include <algorithm>

namespace tarvolo {

namespace {

// Shows one line of flight news over the view. The flight hands in a touchdown or a lasting text
// beforehand; each later show() picks what applies at that tick, hides the label when nothing
// does, and otherwise sizes and places it afresh. Text, font and geometry are set only when they
// differ, so calling it every tick stays cheap.
constexpr int kFontDivisor = 14;
constexpr int kFontMinPixels = 14;
constexpr int kFontMaxPixels = 64;

}  // namespace

FlightMessage::FlightMessage(QWidget& parent, const QWidget& view) : QLabel(&parent), view_(view) {
  setObjectName(QStringLiteral("flightMessage"));
  setAccessibleDescription(QStringLiteral("Flight message"));
  setAlignment(Qt::AlignCenter);
  setTextFormat(Qt::PlainText);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);
  setStyleSheet(QStringLiteral("QLabel { background: #303030; color: white; padding: 0.3em; }"));
  // A window of its own, stacked over the canvas's: a plain widget would be drawn under it.
  // Its siblings and ancestors stay plain widgets.
  const bool siblingsNative =
      !QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  // This attribute holds for the whole application, so it is on only while the label turns native;
  // the earlier value is put back below.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
  setAttribute(Qt::WA_DontCreateNativeAncestors);
  setAttribute(Qt::WA_NativeWindow);
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, !siblingsNative);
  hide();
}

// Whole-number division, then the limits: 700 gives 50, 140 gives 10 and so 14, 1000 gives 71 and
// so 64.
int FlightMessage::fontPixels(int viewHeight) {
  return std::clamp(viewHeight / kFontDivisor, kFontMinPixels, kFontMaxPixels);
}

void FlightMessage::touchdown(const Touchdown& touchdown, const std::string& decimalSeparator) {
  touchdown_ = touchdown;
  // Formatted once here; clearTouchdown() leaves this string behind, unused while touchdown_ is
  // empty.
  touchdownText_ = touchdownText(touchdown, decimalSeparator);
}

void FlightMessage::show(bool paused, std::uint64_t tick) {
  QString wanted;
  if (paused) {
    wanted = QString::fromUtf8(kPausedText);
  } else if (lasting_) {
    wanted = QString::fromStdString(*lasting_);
  } else if (touchdown_ && tick < touchdown_->tick + kTouchdownShownTicks) {
    wanted = QString::fromStdString(touchdownText_);
  }
  if (wanted.isEmpty()) {
    if (!isHidden()) {
      hide();
    }
    return;
  }
  if (text() != wanted) {
    setText(wanted);
    QString name = wanted;
    setAccessibleName(name.replace(QLatin1Char('\n'), QStringLiteral(". ")));
  }
  place();
  if (isHidden()) {
    // Qualified, since the two-argument show() hides the base class's.
    QLabel::show();
    raise();
  }
}

void FlightMessage::place() {
  const QRect view(view_.mapTo(parentWidget(), QPoint(0, 0)), view_.size());
  QFont letters = font();
  const int pixels = fontPixels(view.height());
  if (letters.pixelSize() != pixels) {
    letters.setPixelSize(pixels);
    setFont(letters);
  }
  // Measured after the font is set, so the hint fits the new letters.
  const QSize size = sizeHint().boundedTo(view.size());
  QRect place(QPoint(0, 0), size);
  // In the upper part of the view, clear of its centre where the runway lies ahead.
  place.moveCenter(QPoint(view.center().x(), view.top() + view.height() / 4));
  if (geometry() != place) {
    setGeometry(place);
  }
}

}  // namespace tarvolo
