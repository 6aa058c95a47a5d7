#include "app/radar.h"

#include "app/instruments.h"
#include "canvas/error.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <string>

namespace tarvolo {

namespace {

/// A colour given as 0x00BBGGRR (red in the low byte).
QColor colorFromRgbLong(unsigned rgb) {
  return QColor(static_cast<int>(rgb & 0xFFu), static_cast<int>((rgb >> 8) & 0xFFu),
                static_cast<int>((rgb >> 16) & 0xFFu));
}

constexpr unsigned kAircraftPointColor = 0;

/// The device pixel index containing `device`, limited to one past either end of `count`
/// pixels so that far-off points stay representable.
int pixelIndex(double device, int count) {
  return static_cast<int>(std::clamp(std::floor(device), -1.0, static_cast<double>(count)));
}

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
  // paintEvent covers the whole widget with the image.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setBackColor(const QColor& color) {
  backColor_ = color;
  clear();
}

void PictureBox::setScale(const PictureScale& scale) {
  for (double v : {scale.left, scale.top, scale.width, scale.height}) {
    if (!std::isfinite(v)) {
      throw canvas::Error("PictureBox: coordinate space value " + std::to_string(v) +
                          " is not finite");
    }
  }
  if (scale.width == 0 || scale.height == 0) {
    throw canvas::Error("PictureBox: coordinate space has zero width or height");
  }
  scale_ = scale;
}

void PictureBox::fitImage() {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels(qRound(width() * ratio), qRound(height() * ratio));
  if (image_.size() == pixels) {
    return;
  }
  QImage fitted(pixels, QImage::Format_RGB32);
  fitted.fill(backColor_);
  if (!image_.isNull() && !fitted.isNull()) {
    QPainter painter(&fitted);
    painter.drawImage(0, 0, image_);
  }
  image_ = fitted;
}

PictureBox::DevicePixel PictureBox::devicePixel(double x, double y, const char* operation) const {
  if (!std::isfinite(x) || !std::isfinite(y)) {
    throw canvas::Error(std::string(operation) + ": point (" + std::to_string(x) + ", " +
                        std::to_string(y) + ") is not finite");
  }
  // Multiplied before divided, so whole user coordinates on a whole-pixel grid stay whole.
  const double column = (x - scale_.left) * image_.width() / scale_.width;
  const double row = (y - scale_.top) * image_.height() / scale_.height;
  return {pixelIndex(column, image_.width()), pixelIndex(row, image_.height())};
}

void PictureBox::clear() {
  fitImage();
  image_.fill(backColor_);
  update();
}

void PictureBox::fillBox(double x1, double y1, double x2, double y2, const QColor& color) {
  fitImage();
  const DevicePixel a = devicePixel(x1, y1, "fillBox");
  const DevicePixel b = devicePixel(x2, y2, "fillBox");
  const QRect box = QRect(QPoint(std::min(a.column, b.column), std::min(a.row, b.row)),
                          QPoint(std::max(a.column, b.column), std::max(a.row, b.row)))
                        .intersected(image_.rect());
  if (!box.isEmpty()) {
    QPainter painter(&image_);
    painter.fillRect(box, color);
  }
  update();
}

void PictureBox::setPoint(double x, double y, const QColor& color) {
  fitImage();
  const DevicePixel p = devicePixel(x, y, "setPoint");
  // One logical pixel, so the point stays as visible at a higher device pixel ratio.
  const int side = std::max(1, qRound(devicePixelRatioF()));
  if (image_.rect().contains(p.column, p.row)) {
    QPainter painter(&image_);
    painter.fillRect(QRect(p.column, p.row, side, side).intersected(image_.rect()), color);
  }
  update();
}

void PictureBox::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  if (image_.isNull()) {
    painter.fillRect(rect(), backColor_);
    return;
  }
  // The image holds the widget's device pixels: drawn onto the whole widget, one to one.
  painter.drawImage(QRectF(rect()), image_, QRectF(image_.rect()));
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitImage();
}

void drawRadar(PictureBox& picPos, const canvas::Vector3& position) {
  picPos.clear();
  picPos.fillBox(kAirportMarkFrom.X, kAirportMarkFrom.Y, kAirportMarkTo.X, kAirportMarkTo.Y,
                 colorFromRgbLong(kAirportMarkColor));
  const RadarPoint aircraft = aircraftRadarPoint(position);
  picPos.setPoint(aircraft.X, aircraft.Y, colorFromRgbLong(kAircraftPointColor));
}

}  // namespace tarvolo
