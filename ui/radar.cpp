// SPDX-License-Identifier: MIT
#include "ui/radar.h"

#include "flight/instruments.h"

#include <QColor>

namespace tarvolo {

namespace {

/// A colour given as 0x00BBGGRR (red in the low byte).
QColor colorFromRgbLong(unsigned rgb) {
  return QColor(static_cast<int>(rgb & 0xFFu), static_cast<int>((rgb >> 8) & 0xFFu),
                static_cast<int>((rgb >> 16) & 0xFFu));
}

constexpr unsigned kAircraftPointColor = 0;

}  // namespace

void drawRadar(PictureBox& picPos, const scene::Vector3& position) {
  picPos.clear();
  picPos.fillBox(kAirportMarkFrom.x, kAirportMarkFrom.y, kAirportMarkTo.x, kAirportMarkTo.y,
                 colorFromRgbLong(kAirportMarkColor));
  const RadarPoint aircraft = aircraftRadarPoint(position);
  picPos.setPoint(aircraft.x, aircraft.y, colorFromRgbLong(kAircraftPointColor));
}

}  // namespace tarvolo
