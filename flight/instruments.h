// SPDX-License-Identifier: MIT
#pragma once
// The instruments' texts and the radar's marks, in plain C++.

#include "flight/aircraft_state.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tarvolo {

/// "Thrust:" followed by the text of `thrust` (nothing while unset).
std::string thrustText(const std::optional<double>& thrust,
                       std::string_view decimalSeparator = ".");
/// The frame rate narrowed to single, followed by " fps".
std::string captionText(double framesPerSecond, std::string_view decimalSeparator = ".");
/// "Alt:" followed by y + 59.5 rounded to 2 decimals.
std::string altitudeText(float y, std::string_view decimalSeparator = ".");
/// "Z:" followed by the text of z.
std::string zText(float z, std::string_view decimalSeparator = ".");
/// "X:" followed by the text of x, as zText.
std::string xText(float x, std::string_view decimalSeparator = ".");
/// "Speed:" followed by the speed (scene units a second) rounded to 2 decimals.
std::string speedText(double unitsPerSecond, std::string_view decimalSeparator = ".");
/// "Climb:" followed by the climb (scene units a second, negative when sinking) rounded to
/// 2 decimals.
std::string climbText(double unitsPerSecond, std::string_view decimalSeparator = ".");
/// "Heading:" followed by the heading in whole degrees, 0 to 359 (359.5 and up show 0).
std::string headingText(double headingDeg, std::string_view decimalSeparator = ".");

/// A point in the radar's coordinates.
struct RadarPoint {
  float x = 0;
  float y = 0;
};
/// The aircraft's point on the radar: (x / 50 + 50, z / 50 + 50).
RadarPoint aircraftRadarPoint(const scene::Vector3& position);
/// The aircraft's mark on the radar: a triangle at the aircraft's point whose tip points
/// along the heading (degrees, 0 along +z, growing toward +x). Its corners are given from
/// the point, in radar units (X with scene x, Y with scene z), tip first.
struct RadarMark {
  RadarPoint point;
  std::array<RadarPoint, 3> corners;
};
RadarMark aircraftRadarMark(const scene::Vector3& position, double headingDeg);
/// The mark's size, radar units: the tip this far ahead of the point, the base this far
/// behind it, and the base's half-width. Half units keep the corners off the centres of
/// the radar's pixels (a radar unit a pixel across) along the four main headings.
inline constexpr double kRadarMarkAhead = 6.5;
inline constexpr double kRadarMarkBehind = 2.5;
inline constexpr double kRadarMarkHalfWidth = 3.5;
/// The airport mark's corners on the radar.
inline constexpr RadarPoint kAirportMarkFrom{49, 46};
inline constexpr RadarPoint kAirportMarkTo{50, 54};
inline constexpr unsigned kAirportMarkColor = 0x888888;

}  // namespace tarvolo
