// SPDX-License-Identifier: MIT
#pragma once
// A picture box: a widget that keeps its drawing in an image, drawn in user coordinates
// (the radar `picPos` is one).

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <array>

namespace tarvolo {

/// A picture's user coordinate space: the user coordinates of the top-left corner and
/// the extent to the bottom-right corner (a negative height makes y grow upward).
struct PictureScale {
  double left = 0;
  double top = 0;
  double width = 1;
  double height = 1;
};

/// A picture box: drawing goes into an image of the widget's size in device pixels, which
/// stays shown across repaints until the next clear. Coordinates are user coordinates.
///
/// A user point lies in the (logical) pixel that contains it; a box covers the pixels from
/// one corner's pixel to the other's, both included. Each pixel covers its device pixels
/// (ratio x ratio of them), so the drawing keeps its proportions at any device pixel
/// ratio. Nothing is antialiased. The widget is repainted once the current round of events
/// is done, and only when the picture then differs from the one last shown (a clear and
/// the same drawing again repaint nothing).
class PictureBox : public QWidget {
  Q_OBJECT

 public:
  explicit PictureBox(QWidget* parent = nullptr);

  /// Sets the colour clear clears to, and clears the picture to it.
  void setBackColor(const QColor& color);

  /// Sets the user coordinate space; width and height must be finite and non-zero.
  void setScale(const PictureScale& scale);

  /// Clears the picture to the back colour.
  void clear();
  /// Fills the box with corners (x1, y1) and (x2, y2) with `color`.
  void fillBox(double x1, double y1, double x2, double y2, const QColor& color);
  /// Fills a triangle at the point (x, y) with `color`: its corners lie `corners` (user
  /// units) from the centre of the pixel that holds the point, and every pixel whose centre
  /// lies inside it or on its edge is filled. The shape is the same wherever in its pixel
  /// the point lies. A point outside the picture draws nothing.
  void fillTriangleAt(double x, double y, const std::array<QPointF, 3>& corners,
                      const QColor& color);
  /// Sets the point (x, y) to `color`: one logical pixel, at least one device pixel.
  /// A point outside the picture draws nothing.
  void setPoint(double x, double y, const QColor& color);

  /// The drawing, in device pixels (the widget's size times its device pixel ratio).
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  /// A pixel of the widget (logical), possibly one outside it.
  struct LogicalPixel {
    int column;
    int row;
  };

  /// Gives the image the widget's size in device pixels; keeps what it can of the drawing.
  void fitImage();
  LogicalPixel logicalPixel(double x, double y, const char* operation) const;

  /// The device pixels of the pixels from `from` to `to`, both included, within the image.
  QRect deviceRect(LogicalPixel from, LogicalPixel to) const;

  /// Asks for a repaint after the current round of events if the picture has changed.
  void drawn();

  QImage image_;
  QImage shown_;  // the picture the last repaint request was for
  bool comparePending_ = false;
  QColor backColor_{Qt::white};
  PictureScale scale_{};
};

}  // namespace tarvolo
