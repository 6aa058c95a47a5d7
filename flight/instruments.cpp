// SPDX-License-Identifier: MIT
#include "flight/instruments.h"

#include "base/checked_math.h"
#include "flight/airfield.h"
#include "flight/number_text.h"

namespace tarvolo {

std::string thrustText(const std::optional<double>& thrust, std::string_view decimalSeparator) {
  return "Thrust:" + doubleText(thrust, decimalSeparator);
}

std::string captionText(double framesPerSecond, std::string_view decimalSeparator) {
  return singleText(narrowToSingle(framesPerSecond, "Caption: the frame rate"), decimalSeparator) +
         " fps";
}

std::string altitudeText(float y, std::string_view decimalSeparator) {
  // Height above the ground level at which the flight model keeps the camera.
  const double height = requireFinite(static_cast<double>(y) - static_cast<double>(kGroundLevelY),
                                      "Altitude: the height");
  return "Alt:" + doubleText(roundHalfEven(height, 2), decimalSeparator);
}

std::string zText(float z, std::string_view decimalSeparator) {
  return "Z:" + singleText(z, decimalSeparator);
}

RadarPoint aircraftRadarPoint(const scene::Vector3& position) {
  // In double precision, like all readout arithmetic, narrowed once for the drawing.
  return {narrowToSingle(static_cast<double>(position.x) / 50 + 50, "Radar: the aircraft's X"),
          narrowToSingle(static_cast<double>(position.z) / 50 + 50, "Radar: the aircraft's Y")};
}

}  // namespace tarvolo
