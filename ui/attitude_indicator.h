// SPDX-License-Identifier: MIT
#pragma once
// The attitude indicator: a small horizon that shows the aircraft's bank and pitch, as
// flight/attitude.h says what each point of its face shows.

#include <QColor>
#include <QImage>
#include <QWidget>

namespace tarvolo {

class AttitudeIndicator : public QWidget {
  Q_OBJECT

 public:
  /// The face's colours: the sky as the view's, a brown ground, dark grey rungs, a black
  /// aircraft.
  static const QColor kSkyColor;
  static const QColor kGroundColor;
  static const QColor kRungColor;
  static const QColor kAircraftColor;

  explicit AttitudeIndicator(QWidget* parent = nullptr);

  /// Shows a bank (degrees, positive right wing down) and a pitch (degrees, positive nose
  /// up); repaints only when the picture changes.
  void setAttitude(double bankDeg, double pitchDeg);

  /// The face, in device pixels (the widget's size times its device pixel ratio).
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  /// The widget's size in device pixels.
  QSize devicePixels() const;
  /// Draws the face for the attitude shown, at the widget's size in device pixels.
  void drawFace();

  double bankDeg_ = 0;
  double pitchDeg_ = 0;
  QImage image_;
};

}  // namespace tarvolo
