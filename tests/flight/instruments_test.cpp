// SPDX-License-Identifier: MIT
#include "flight/instruments.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace tarvolo {

namespace {

TEST(InstrumentsTest, ThrustShowsItsValueAfterThePrefixAndNothingWhileUnset) {
  EXPECT_EQ(thrustText(std::nullopt), "Thrust:");
  EXPECT_EQ(thrustText(0.0), "Thrust:0");
  EXPECT_EQ(thrustText(0.003), "Thrust:0.003");
  EXPECT_EQ(thrustText(0.747 + 0.003), "Thrust:0.75");
  EXPECT_EQ(thrustText(0.003, ","), "Thrust:0,003");
}

struct AltitudeCase {
  const char* name;
  float y;
  const char* separator;
  const char* expected;
};

const AltitudeCase kAltitudeCases[] = {
    {"at ground level", -59.5f, ".", "Alt:0"},
    {"the single below -58.2 rounds to 1.3", -58.2f, ".", "Alt:1.3"},
    {"one eighth above ground is a tie, to even", -59.375f, ".", "Alt:0.12"},
    {"three eighths above ground is a tie, to even", -59.125f, ".", "Alt:0.38"},
    {"below ground level", -59.52f, ".", "Alt:-0.02"},
    {"just below ground level rounds to 0", -59.501f, ".", "Alt:0"},
    {"high up", 940.5f, ".", "Alt:1000"},
    {"comma separator", -58.2f, ",", "Alt:1,3"},
};

TEST(InstrumentsTest, AltitudeIsTheHeightAboveGroundRoundedHalfToEvenToTwoDecimals) {
  for (const AltitudeCase& c : kAltitudeCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(altitudeText(c.y, c.separator), c.expected);
  }
}

struct ZCase {
  const char* name;
  float z;
  const char* expected;
};

const ZCase kZCases[] = {
    {"start position", -80.0f, "Z:-80"},
    {"seven whole digits", 1234567.0f, "Z:1234567"},
    {"more than seven digits round to seven", 12345.678f, "Z:12345.68"},
    {"not rounded to decimals", 0.125f, "Z:0.125"},
};

TEST(InstrumentsTest, ZShowsTheSingleInTheGeneralFormatOfSevenDigits) {
  for (const ZCase& c : kZCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zText(c.z), c.expected);
  }
}

TEST(InstrumentsTest, CaptionIsTheRateNarrowedToSingleThenFps) {
  EXPECT_EQ(captionText(60), "60 fps");
  EXPECT_EQ(captionText(59.94), "59.94 fps");
  // Narrowed to single before the text: seven digits.
  EXPECT_EQ(captionText(123.456789), "123.4568 fps");
  EXPECT_EQ(captionText(59.5, ","), "59,5 fps");
  EXPECT_EQ(captionText(0), "0 fps");
}

TEST(InstrumentsTest, FrameRateThatIsNoSingleThrows) {
  EXPECT_THROW(captionText(1e39), Error);
  EXPECT_THROW(captionText(std::numeric_limits<double>::infinity()), Error);
  EXPECT_THROW(captionText(std::numeric_limits<double>::quiet_NaN()), Error);
  // The largest double that still narrows to the largest single.
  EXPECT_EQ(captionText(0x1.fffffefffffffp+127), "3.402823E+38 fps");
}

TEST(InstrumentsTest, RadarPointAtTheStartPosition) {
  const RadarPoint point = aircraftRadarPoint({-17.5f, -59.5f, -80.0f});
  EXPECT_EQ(point.x, 49.65f);
  EXPECT_EQ(point.y, 48.4f);
}

// x / 50 + 50 and z / 50 + 50 in double precision, narrowed to single once at the end. The
// expected singles were worked out apart from the program (Python's doubles, narrowed by
// struct's round to nearest); a division and an addition each in single precision would
// give 0x1.87eaep+2 (6.123710632324219) for x and -0x1.37e9bp+3 for y, one ulp off each.
TEST(InstrumentsTest, RadarPointIsComputedInDoubleAndNarrowedOnce) {
  const RadarPoint point = aircraftRadarPoint({-2193.814453125f, 0.0f, -2987.36376953125f});
  EXPECT_EQ(point.x, 0x1.87eae2p+2f);   // 6.123711109161377
  EXPECT_EQ(point.y, -0x1.37e9aep+3f);  // -9.747275352478027
}

TEST(InstrumentsTest, RadarPointMapsTheGroundsCorners) {
  const RadarPoint low = aircraftRadarPoint({-2500.0f, 0.0f, -2475.0f});
  const RadarPoint high = aircraftRadarPoint({2500.0f, 0.0f, 2525.0f});
  EXPECT_EQ(low.x, 0.0f);
  EXPECT_EQ(low.y, 0.5f);
  EXPECT_EQ(high.x, 100.0f);
  EXPECT_EQ(high.y, 100.5f);
}

}  // namespace

}  // namespace tarvolo
