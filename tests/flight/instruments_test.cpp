// SPDX-License-Identifier: MIT
#include "flight/instruments.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace tarvolo {

namespace {

/// The radar mark's corners come from a sine and a cosine of the heading, narrowed to
/// single: they agree with the exact corners to this, radar units.
constexpr float kTolerance = 1e-6f;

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

TEST(InstrumentsTest, XShowsTheSingleAsZDoes) {
  EXPECT_EQ(xText(-17.5f), "X:-17.5");
  EXPECT_EQ(xText(1234567.0f), "X:1234567");
  EXPECT_EQ(xText(-2500.0f), "X:-2500");
  EXPECT_EQ(xText(0.1f), "X:0.1");
  EXPECT_EQ(xText(-17.25f, ","), "X:-17,25");
}

struct RateCase {
  const char* name;
  double value;
  const char* separator;
  const char* speed;
  const char* climb;
};

// Both to 2 decimals, half to even on the double's exact value.
const RateCase kRateCases[] = {
    {"standing", 0, ".", "Speed:0", "Climb:0"},
    {"whole", 30, ".", "Speed:30", "Climb:30"},
    {"one thrust step a second", 0.18, ".", "Speed:0.18", "Climb:0.18"},
    {"an exact tie, to even", 45.125, ".", "Speed:45.12", "Climb:45.12"},
    {"12.345 lies just above the tie", 12.345, ".", "Speed:12.35", "Climb:12.35"},
    {"0.015 lies just below the tie", 0.015, ".", "Speed:0.01", "Climb:0.01"},
    {"sinking", -3.09375, ".", "Speed:-3.09", "Climb:-3.09"},
    {"a sink too small to show is 0, not -0", -0.004, ".", "Speed:0", "Climb:0"},
    {"a negative tie, to even", -0.125, ".", "Speed:-0.12", "Climb:-0.12"},
    {"comma separator", 11.25, ",", "Speed:11,25", "Climb:11,25"},
};

TEST(InstrumentsTest, SpeedAndClimbShowTheirValuesRoundedHalfToEvenToTwoDecimals) {
  for (const RateCase& c : kRateCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(speedText(c.value, c.separator), c.speed);
    EXPECT_EQ(climbText(c.value, c.separator), c.climb);
  }
}

struct HeadingCase {
  const char* name;
  double degrees;
  const char* expected;
};

const HeadingCase kHeadingCases[] = {
    {"down the runway", 0, "Heading:0"},
    {"to the right", 90, "Heading:90"},
    {"whole degrees", 47.4, "Heading:47"},
    {"a tie, to even, down", 358.5, "Heading:358"},
    {"a tie, to even, up", 1.5, "Heading:2"},
    {"half a degree, to even", 0.5, "Heading:0"},
    {"just short of a turn", 359.4, "Heading:359"},
    {"rounding up to a whole turn shows 0", 359.5, "Heading:0"},
    {"a negative angle is the same heading", -90, "Heading:270"},
    {"beyond a turn", 720.25, "Heading:0"},
};

TEST(InstrumentsTest, HeadingShowsWholeDegreesFrom0To359) {
  for (const HeadingCase& c : kHeadingCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(headingText(c.degrees), c.expected);
  }
}

TEST(InstrumentsTest, ReadoutValuesThatAreNoNumbersThrow) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(speedText(inf), Error);
  EXPECT_THROW(climbText(-inf), Error);
  EXPECT_THROW(headingText(nan), Error);
  EXPECT_THROW(aircraftRadarMark({0, 0, 0}, nan), Error);
}

struct MarkCase {
  const char* name;
  double headingDeg;
  RadarPoint tip;
  RadarPoint left;
  RadarPoint right;
};

// The tip 6.5 radar units ahead, the base 2.5 behind and 3.5 to either side; radar X grows
// with scene x (to the right of heading 0), Y with z.
const MarkCase kMarkCases[] = {
    {"heading 0: up the radar", 0, {0, 6.5f}, {-3.5f, -2.5f}, {3.5f, -2.5f}},
    {"heading 90: to the right", 90, {6.5f, 0}, {-2.5f, 3.5f}, {-2.5f, -3.5f}},
    {"heading 180: down", 180, {0, -6.5f}, {3.5f, 2.5f}, {-3.5f, 2.5f}},
    {"heading 270: to the left", 270, {-6.5f, 0}, {2.5f, -3.5f}, {2.5f, 3.5f}},
};

TEST(InstrumentsTest, RadarMarkPointsAlongTheHeadingAroundTheAircraftsPoint) {
  for (const MarkCase& c : kMarkCases) {
    SCOPED_TRACE(c.name);
    const RadarMark mark = aircraftRadarMark({-17.5f, -59.5f, -80.0f}, c.headingDeg);
    EXPECT_EQ(mark.point.x, 49.65f);
    EXPECT_EQ(mark.point.y, 48.4f);
    const RadarPoint expected[] = {c.tip, c.left, c.right};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(mark.corners[i].x, expected[i].x, kTolerance);
      EXPECT_NEAR(mark.corners[i].y, expected[i].y, kTolerance);
    }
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
