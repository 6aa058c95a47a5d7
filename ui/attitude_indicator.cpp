// SPDX-License-Identifier: MIT
#include "ui/attitude_indicator.h"

#include "flight/airfield.h"
#include "flight/attitude.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace tarvolo {

// Draws a horizon picture into a cached image, one colour for each device pixel, so that painting
// only copies it to the widget. A new attitude, a resize or a change of pixel density redraws the
// image from the stored bank and pitch, and IndicatorFace decides what each point shows.
const QColor AttitudeIndicator::kSkyColor =
    QColor::fromRgbF(tarvolo::kSkyColor.r, tarvolo::kSkyColor.g, tarvolo::kSkyColor.b);
const QColor AttitudeIndicator::kGroundColor(150, 95, 40);
const QColor AttitudeIndicator::kRungColor(64, 64, 64);
const QColor AttitudeIndicator::kAircraftColor(0, 0, 0);

AttitudeIndicator::AttitudeIndicator(QWidget* parent) : QWidget(parent) {
  // paintEvent covers the whole widget with the face.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAccessibleName(QStringLiteral("Attitude indicator"));
  setAccessibleDescription(QStringLiteral("A horizon that shows the bank and the pitch"));
}

QSize AttitudeIndicator::devicePixels() const {
  const qreal ratio = devicePixelRatioF();
  return {static_cast<int>(std::lround(width() * ratio)),
          static_cast<int>(std::lround(height() * ratio))};
}

void AttitudeIndicator::setAttitude(double bankDeg, double pitchDeg) {
  // The size is tested too, because an unchanged attitude still needs a new picture when the pixel
  // size differs.
  if (bankDeg == bankDeg_ && pitchDeg == pitchDeg_ && image_.size() == devicePixels()) {
    return;
  }
  bankDeg_ = bankDeg;
  pitchDeg_ = pitchDeg;
  // This copy shares its pixels until scanLine in drawFace detaches image_, so it keeps the old
  // picture to compare with. A change of angle too small to alter a pixel causes no repaint.
  const QImage before = image_;
  drawFace();
  if (image_ != before) {
    update();
  }
}

void AttitudeIndicator::drawFace() {
  const QSize pixels = devicePixels();
  if (pixels.isEmpty()) {
    image_ = QImage();
    return;
  }
  if (image_.size() != pixels) {
    image_ = QImage(pixels, QImage::Format_RGB32);
  }
  const int columns = pixels.width();
  const int rows = pixels.height();
  const IndicatorFace face(bankDeg_, pitchDeg_);
  // Indexed by what shade returns, so the order must match its values.
  const QRgb colours[] = {kSkyColor.rgb(), kGroundColor.rgb(), kRungColor.rgb(),
                          kAircraftColor.rgb()};
  for (int row = 0; row < rows; ++row) {
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(row));
    // Each device pixel shows what its centre shows.
    const double y = (row + 0.5) * 2 / rows - 1;
    for (int column = 0; column < columns; ++column) {
      // Four columns give -0.75, -0.25, 0.25 and 0.75: x stays strictly between -1 and 1.
      const double x = (column + 0.5) * 2 / columns - 1;
      line[column] = colours[static_cast<int>(face.shade(x, y))];
    }
  }
}

void AttitudeIndicator::paintEvent(QPaintEvent* /*event*/) {
  if (image_.size() != devicePixels()) {
    drawFace();  // moved to a screen of another density
  }
  QPainter painter(this);
  if (image_.isNull()) {
    return;
  }
  painter.drawImage(QRectF(rect()), image_, QRectF(image_.rect()));
}

void AttitudeIndicator::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  drawFace();
}

}  // namespace tarvolo
