// SPDX-License-Identifier: MIT
#pragma once
// What the program tells the player over the view: that the flight is paused, and how a
// touchdown went. Plain text; the window shows it.

#include "flight/flight_step.h"

#include <string>
#include <string_view>

namespace tarvolo {

/// Shown while the flight is paused.
inline constexpr const char* kPausedText = "Paused";

/// Ticks a touchdown stays told: five seconds.
inline constexpr std::uint64_t kTouchdownShownTicks =
    5 * static_cast<std::uint64_t>(kTicksPerSecond);

/// The grade's word: "smooth", "firm" or "hard".
const char* gradeText(TouchdownGrade grade);

/// How a touchdown went, in two lines: "On the runway" or "Off the runway", then the climb at
/// touchdown as the Climb: readout writes it (scene units a second, rounded to hundredths)
/// and the grade: "Climb:-0.71, smooth".
std::string touchdownText(const Touchdown& touchdown, std::string_view decimalSeparator = ".");

/// How a replay ended, in two lines: "Replay ended as recorded" and "to the bit"; "Replay
/// ended elsewhere" and "than recorded"; or, for a recording without a final state, "Replay
/// ended where" and "the recording was cut off".
const char* replayEndText(bool asRecorded, bool recordedEnd);

}  // namespace tarvolo
