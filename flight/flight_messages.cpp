// SPDX-License-Identifier: MIT
#include "flight/flight_messages.h"

#include "flight/number_text.h"

namespace tarvolo {

// Each case returns its own word, so the grade alone picks the text.
const char* gradeText(TouchdownGrade grade) {
  switch (grade) {
    case TouchdownGrade::Smooth: return "smooth";
    case TouchdownGrade::Firm: return "firm";
    case TouchdownGrade::Hard: return "hard";
  }
  // Reached only when grade matches none of the cases above.
  return "";
}

std::string touchdownText(const Touchdown& touchdown, std::string_view decimalSeparator) {
  // The climb is rounded before it is written: -0.7149 becomes -0.71.
  return std::string(touchdown.onRunway ? "On the runway" : "Off the runway") +
         "\nClimb:" + doubleText(roundHalfEven(touchdown.climb, 2), decimalSeparator) + ", " +
         gradeText(touchdown.grade);
}

const char* replayEndText(bool asRecorded, bool recordedEnd) {
  // Tested first: with no recorded end, asRecorded has no bearing on the text.
  if (!recordedEnd) {
    return "Replay ended where\nthe recording was cut off";
  }
  return asRecorded ? "Replay ended as recorded\nto the bit"
                    : "Replay ended elsewhere\nthan recorded";
}

}  // namespace tarvolo
