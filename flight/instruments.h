// SPDX-License-Identifier: MIT
#pragma once
// The instruments' texts and the radar's marks, in plain C++.

#include "flight/aircraft_state.h"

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

/// A point in the radar's coordinates.
struct RadarPoint {
  float x = 0;
  float y = 0;
};
/// The aircraft's point on the radar: (x / 50 + 50, z / 50 + 50).
RadarPoint aircraftRadarPoint(const scene::Vector3& position);
/// The airport mark's corners on the radar.
inline constexpr RadarPoint kAirportMarkFrom{49, 46};
inline constexpr RadarPoint kAirportMarkTo{50, 54};
inline constexpr unsigned kAirportMarkColor = 0x888888;

}  // namespace tarvolo
