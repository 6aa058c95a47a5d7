#include "app/instruments.h"

#include "app/number_text.h"

std::string ThrustText(const std::optional<double>& thrust, std::string_view decimalSeparator) {
  return "Thrust:" + DoubleText(thrust, decimalSeparator);
}

std::string CaptionText(double framesPerSecond, std::string_view decimalSeparator) {
  return SingleText(narrowToSingle(framesPerSecond, "Caption: the frame rate"), decimalSeparator) + " fps";
}

std::string AltitudeText(float y, std::string_view decimalSeparator) {
  // Height above the ground, which the flight model puts at y = -59.5.
  const double height = requireFinite(static_cast<double>(y) + 59.5, "Altitude: the height");
  return "Alt:" + DoubleText(RoundHalfEven(height, 2), decimalSeparator);
}

std::string ZText(float z, std::string_view decimalSeparator) {
  return "Z:" + SingleText(z, decimalSeparator);
}

RadarPoint AircraftRadarPoint(const canvas::Vector3& position) {
  // In double precision, like all readout arithmetic, narrowed once for the drawing.
  return {narrowToSingle(static_cast<double>(position.x) / 50 + 50, "Radar: the aircraft's X"),
          narrowToSingle(static_cast<double>(position.z) / 50 + 50, "Radar: the aircraft's Y")};
}
