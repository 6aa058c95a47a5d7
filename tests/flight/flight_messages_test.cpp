// SPDX-License-Identifier: MIT
// How a touchdown is told: on or off the runway, the climb as Climb: writes it, the grade.
#include "flight/flight_messages.h"

#include <gtest/gtest.h>

namespace tarvolo {

namespace {

TEST(FlightMessages, ATouchdownIsToldWhereHowFastAndHowWell) {
  struct Case {
    Touchdown touchdown;
    const char* separator;
    const char* text;
  };
  const Case cases[] = {
      {{true, -0.706787, TouchdownGrade::Smooth, 0}, ".", "On the runway\nClimb:-0.71, smooth"},
      {{false, -2.8255, TouchdownGrade::Firm, 0}, ".", "Off the runway\nClimb:-2.83, firm"},
      {{true, -20.4295, TouchdownGrade::Hard, 0}, ",", "On the runway\nClimb:-20,43, hard"},
      // Half a hundredth rounds to even; a sink too small to show is 0, not -0.
      {{true, -0.125, TouchdownGrade::Smooth, 0}, ".", "On the runway\nClimb:-0.12, smooth"},
      {{true, -0.001, TouchdownGrade::Smooth, 0}, ".", "On the runway\nClimb:0, smooth"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(touchdownText(c.touchdown, c.separator), c.text);
  }
  EXPECT_STREQ(kPausedText, "Paused");
}

TEST(ReplayEndText, SaysHowTheReplayEnded) {
  EXPECT_STREQ(replayEndText(true, true), "Replay ended as recorded\nto the bit");
  EXPECT_STREQ(replayEndText(false, true), "Replay ended elsewhere\nthan recorded");
  EXPECT_STREQ(replayEndText(false, false), "Replay ended where\nthe recording was cut off");
}

}  // namespace

}  // namespace tarvolo
