// SPDX-License-Identifier: MIT
#include "ui/radar.h"

#include "flight/instruments.h"

#include <QColor>
#include <QPointF>

#include <array>

namespace tarvolo {

namespace {

/// A colour given as 0x00BBGGRR (red in the low byte).
QColor colorFromRgbLong(unsigned rgb) {
  // For example, 0x00FF8040 gives red 0x40 = 64, green 0x80 = 128 and blue 0xFF = 255; the top
  // byte is ignored.
  return QColor(static_cast<int>(rgb & 0xFFu), static_cast<int>((rgb >> 8) & 0xFFu),
                static_cast<int>((rgb >> 16) & 0xFFu));
}

constexpr unsigned kAircraftPointColor = 0;

}  // namespace

void drawRadar(PictureBox& picPos, const scene::Vector3& position, double headingDeg) {
  // The order matters: clearing comes first, and the aircraft is drawn last so that it covers the
  // airport mark where they overlap.
  picPos.clear();
  picPos.fillBox(kAirportMarkFrom.x, kAirportMarkFrom.y, kAirportMarkTo.x, kAirportMarkTo.y,
                 colorFromRgbLong(kAirportMarkColor));
  const RadarMark aircraft = aircraftRadarMark(position, headingDeg);
  std::array<QPointF, 3> corners;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    // These are offsets from the aircraft's point in radar units, so the point itself is passed
    // separately.
    corners[i] = QPointF(aircraft.corners[i].x, aircraft.corners[i].y);
  }
  picPos.fillTriangleAt(aircraft.point.x, aircraft.point.y, corners,
                        colorFromRgbLong(kAircraftPointColor));
}

}  // namespace tarvolo
