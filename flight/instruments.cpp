// SPDX-License-Identifier: MIT
#include "flight/instruments.h"

#include "base/checked_math.h"
#include "flight/airfield.h"
#include "flight/number_text.h"
#include "flight/readout_list.h"

#include <cmath>
#include <numbers>

namespace tarvolo {

namespace {

/// The text the readout named `name` begins with, from the one list of the readouts.
consteval std::string_view prefixOf(std::string_view name) {
  return kReadouts[readoutIndex(name)].prefix;
}

std::string withPrefix(std::string_view prefix, const std::string& number) {
  return std::string(prefix) + number;
}

}  // namespace

std::string thrustText(const std::optional<double>& thrust, std::string_view decimalSeparator) {
  return withPrefix(prefixOf("Label4"), doubleText(thrust, decimalSeparator));
}

std::string captionText(double framesPerSecond, std::string_view decimalSeparator) {
  return singleText(narrowToSingle(framesPerSecond, "Caption: the frame rate"), decimalSeparator) +
         " fps";
}

std::string altitudeText(float y, std::string_view decimalSeparator) {
  // Height above the ground level at which the flight model keeps the camera.
  const double height = requireFinite(static_cast<double>(y) - static_cast<double>(kGroundLevelY),
                                      "Altitude: the height");
  return withPrefix(prefixOf("Label2"), doubleText(roundHalfEven(height, 2), decimalSeparator));
}

std::string zText(float z, std::string_view decimalSeparator) {
  return withPrefix(prefixOf("Label3"), singleText(z, decimalSeparator));
}

std::string xText(float x, std::string_view decimalSeparator) {
  return withPrefix(prefixOf("lblX"), singleText(x, decimalSeparator));
}

std::string speedText(double unitsPerSecond, std::string_view decimalSeparator) {
  const double speed = requireFinite(unitsPerSecond, "Speed: the speed");
  return withPrefix(prefixOf("lblSpeed"), doubleText(roundHalfEven(speed, 2), decimalSeparator));
}

std::string climbText(double unitsPerSecond, std::string_view decimalSeparator) {
  const double climb = requireFinite(unitsPerSecond, "Climb: the climb");
  return withPrefix(prefixOf("lblClimb"), doubleText(roundHalfEven(climb, 2), decimalSeparator));
}

std::string headingText(double headingDeg, std::string_view decimalSeparator) {
  double degrees = std::fmod(requireFinite(headingDeg, "Heading: the heading"), 360.0);
  degrees = roundHalfEven(degrees < 0 ? degrees + 360 : degrees, 0);
  // A heading just short of a full turn rounds to the turn itself, which is 0.
  return withPrefix(prefixOf("lblHeading"),
                    doubleText(degrees >= 360 ? 0.0 : degrees, decimalSeparator));
}

RadarPoint aircraftRadarPoint(const scene::Vector3& position) {
  // In double precision, like all readout arithmetic, narrowed once for the drawing.
  return {narrowToSingle(static_cast<double>(position.x) / 50 + 50, "Radar: the aircraft's X"),
          narrowToSingle(static_cast<double>(position.z) / 50 + 50, "Radar: the aircraft's Y")};
}

RadarMark aircraftRadarMark(const scene::Vector3& position, double headingDeg) {
  const double heading = requireFinite(headingDeg, "Radar: the heading") * std::numbers::pi / 180;
  // Ahead and to the right along the heading, in radar units (X with x, Y with z).
  const double aheadX = std::sin(heading);
  const double aheadY = std::cos(heading);
  const auto corner = [&](double ahead, double right) {
    return RadarPoint{static_cast<float>(ahead * aheadX + right * aheadY),
                      static_cast<float>(ahead * aheadY - right * aheadX)};
  };
  return {aircraftRadarPoint(position),
          {corner(kRadarMarkAhead, 0), corner(-kRadarMarkBehind, -kRadarMarkHalfWidth),
           corner(-kRadarMarkBehind, kRadarMarkHalfWidth)}};
}

}  // namespace tarvolo
