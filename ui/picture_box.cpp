// SPDX-License-Identifier: MIT
#include "ui/picture_box.h"

#include "base/error.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <string>

namespace tarvolo {

namespace {

/// The pixel index containing `pixels`, limited to one past either end of `count` pixels
/// so that far-off points stay representable.
int pixelIndex(double pixels, int count) {
  return static_cast<int>(std::clamp(std::floor(pixels), -1.0, static_cast<double>(count)));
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
      throw Error("PictureBox: coordinate space value " + errorNumberText(v) + " is not finite");
    }
  }
  if (scale.width == 0 || scale.height == 0) {
    throw Error("PictureBox: coordinate space has zero width or height");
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

PictureBox::LogicalPixel PictureBox::logicalPixel(double x, double y, const char* operation) const {
  if (!std::isfinite(x) || !std::isfinite(y)) {
    throw Error(std::string(operation) + ": point (" + errorNumberText(x) + ", " +
                errorNumberText(y) + ") is not finite");
  }
  // Multiplied before divided, so whole user coordinates on a whole-pixel grid stay whole.
  const double column = (x - scale_.left) * width() / scale_.width;
  const double row = (y - scale_.top) * height() / scale_.height;
  return {pixelIndex(column, width()), pixelIndex(row, height())};
}

QRect PictureBox::deviceRect(LogicalPixel from, LogicalPixel to) const {
  const qreal ratio = devicePixelRatioF();
  const auto edge = [ratio](int logical) { return static_cast<int>(std::lround(logical * ratio)); };
  const QPoint topLeft(edge(std::min(from.column, to.column)), edge(std::min(from.row, to.row)));
  // At least one device pixel, should the ratio be below 1.
  const QPoint bottomRight(std::max(topLeft.x(), edge(std::max(from.column, to.column) + 1) - 1),
                           std::max(topLeft.y(), edge(std::max(from.row, to.row) + 1) - 1));
  return QRect(topLeft, bottomRight).intersected(image_.rect());
}

void PictureBox::clear() {
  fitImage();
  image_.fill(backColor_);
  drawn();
}

void PictureBox::fillBox(double x1, double y1, double x2, double y2, const QColor& color) {
  fitImage();
  const QRect box = deviceRect(logicalPixel(x1, y1, "fillBox"), logicalPixel(x2, y2, "fillBox"));
  if (!box.isEmpty()) {
    QPainter painter(&image_);
    painter.fillRect(box, color);
  }
  drawn();
}

void PictureBox::fillTriangleAt(double x, double y, const std::array<QPointF, 3>& corners,
                                const QColor& color) {
  fitImage();
  const LogicalPixel at = logicalPixel(x, y, "fillTriangleAt");
  if (at.column < 0 || at.column >= width() || at.row < 0 || at.row >= height()) {
    drawn();
    return;  // as a point outside the picture, nothing
  }
  // The corners in logical pixels from the widget's top-left corner.
  std::array<QPointF, 3> p;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    if (!std::isfinite(corners[i].x()) || !std::isfinite(corners[i].y())) {
      throw Error("fillTriangleAt: corner (" + errorNumberText(corners[i].x()) + ", " +
                  errorNumberText(corners[i].y()) + ") is not finite");
    }
    p[i] = QPointF(at.column + 0.5 + corners[i].x() * width() / scale_.width,
                   at.row + 0.5 + corners[i].y() * height() / scale_.height);
  }
  // Which side of the edge from `from` to `to` the point `q` lies on (0 on the edge).
  const auto side = [](QPointF from, QPointF to, QPointF q) {
    return (to.x() - from.x()) * (q.y() - from.y()) - (to.y() - from.y()) * (q.x() - from.x());
  };
  const double turn = side(p[0], p[1], p[2]);
  const auto [left, right] = std::minmax({p[0].x(), p[1].x(), p[2].x()});
  const auto [top, bottom] = std::minmax({p[0].y(), p[1].y(), p[2].y()});
  QPainter painter(&image_);
  for (int row = std::max(pixelIndex(top, height()), 0);
       turn != 0 && row <= std::min(pixelIndex(bottom, height()), height() - 1); ++row) {
    for (int column = std::max(pixelIndex(left, width()), 0);
         column <= std::min(pixelIndex(right, width()), width() - 1); ++column) {
      const QPointF centre(column + 0.5, row + 0.5);
      // On the same side of each edge as the third corner, or on the edge.
      if (side(p[0], p[1], centre) * turn >= 0 && side(p[1], p[2], centre) * turn >= 0 &&
          side(p[2], p[0], centre) * turn >= 0) {
        painter.fillRect(deviceRect({column, row}, {column, row}), color);
      }
    }
  }
  drawn();
}

void PictureBox::setPoint(double x, double y, const QColor& color) {
  fitImage();
  const LogicalPixel p = logicalPixel(x, y, "setPoint");
  if (p.column >= 0 && p.column < width() && p.row >= 0 && p.row < height()) {
    QPainter painter(&image_);
    painter.fillRect(deviceRect(p, p), color);
  }
  drawn();
}

void PictureBox::drawn() {
  if (comparePending_) {
    return;
  }
  comparePending_ = true;
  // A tick clears and draws the picture again; only its end result decides the repaint.
  QMetaObject::invokeMethod(
      this,
      [this] {
        comparePending_ = false;
        if (image_ != shown_) {
          shown_ = image_;
          update();
        }
      },
      Qt::QueuedConnection);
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

}  // namespace tarvolo
