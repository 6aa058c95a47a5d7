// SPDX-License-Identifier: MIT
#include "flight/number_text.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace tarvolo {

namespace {

// Checks rounding to a chosen number of decimals, and then the text of a float at seven
// significant digits and of a double at fifteen. Tables of literal inputs and expected results
// drive the main tests: each loop names its row with SCOPED_TRACE, so a failure tells which row
// broke, and EXPECT lets the later rows still run. What counts is the exact binary value of the
// input, so true ties such as 0.125 stand beside near ties such as 0.015. Separate tests cover
// negative zero, unset values, infinities, NaN and a negative count of decimals.
struct RoundCase {
  const char* name;
  double value;
  // Digits kept after the point; 0 rounds to a whole number, so 2.5 gives 2.
  int decimals;
  // Compared without a tolerance: the result must be the very double this literal gives, not a
  // neighbour one bit away.
  double expected;
};

// Expected values are the doubles nearest to the decimals written, rounded by hand from
// the exact decimal value of the input double.
const RoundCase kRoundCases[] = {
    {"an exact tie goes to the even neighbour", 0.125, 2, 0.12},
    {"an exact tie goes up to an even neighbour", 0.375, 2, 0.38},
    {"a negative tie goes to the even neighbour", -0.125, 2, -0.12},
    {"a negative tie goes away from zero to the even neighbour", -0.375, 2, -0.38},
    {"whole-number tie to even below", 2.5, 0, 2},
    {"whole-number tie to even above", 3.5, 0, 4},
    {"negative whole-number tie", -2.5, 0, -2},
    // 0.015 is 0.01499999999999999944...: below the tie, although 0.015 * 100 is 1.5.
    {"just below a decimal tie rounds down", 0.015, 2, 0.01},
    // 0.025 is 0.02500000000000000138...: above the tie.
    {"just above a decimal tie rounds up", 0.025, 2, 0.03},
    {"0.0055 lies below its tie", 0.0055, 3, 0.005},
    {"0.0025 lies above its tie", 0.0025, 3, 0.003},
    // y = -58.2f widened and raised by 59.5 is 1.299999237060546875.
    {"altitude from the single nearest -58.2", 1.299999237060546875, 2, 1.3},
    {"the single nearest -59.52 above ground level", -0.020000457763671875, 2, -0.02},
    {"a thrust one addition off 0.75", 0.75 + 0x1p-53, 3, 0.75},
    {"thrust steps stay on thousandths", 0.747, 3, 0.747},
    {"carry into a new whole digit", 9.9996, 3, 10},
    {"whole number unchanged", 5, 3, 5},
    {"large whole number unchanged", 1e20, 2, 1e20},
    {"largest double unchanged", std::numeric_limits<double>::max(), 3,
     std::numeric_limits<double>::max()},
    {"tiny value goes to zero", 1e-300, 3, 0},
    {"smallest subnormal goes to zero", std::numeric_limits<double>::denorm_min(), 2, 0},
    {"more decimals than the value has", 0.5, 10, 0.5},
    // 2^-11 is 0.00048828125 exactly: a tie at ten decimals.
    {"a tie at the tenth decimal goes to the even 2", 0x1p-11, 10, 0.0004882812},
    // 3 x 2^-11 is 0.00146484375 exactly.
    {"a tie at the tenth decimal goes up to the even 8", 0x3p-11, 10, 0.0014648438},
};

TEST(RoundHalfEvenTest, RoundsTheExactDecimalValueHalfToEven) {
  for (const RoundCase& c : kRoundCases) {
    SCOPED_TRACE(c.name);
    // Scaling by a power of ten and rounding the product would fail here: 0.015 * 100 is 1.5,
    // which goes to the even 2 and gives 0.02, while the row expects 0.01.
    EXPECT_EQ(roundHalfEven(c.value, c.decimals), c.expected);
  }
}

TEST(RoundHalfEvenTest, KeepsTheSignOfANegativeValueRoundedToZero) {
  const double rounded = roundHalfEven(-0.001, 2);
  // -0.0 compares equal to 0.0, so this line checks the size alone; the sign needs signbit below.
  // The text functions drop that sign again: both tables expect "0" for negative zero.
  EXPECT_EQ(rounded, 0.0);
  EXPECT_TRUE(std::signbit(rounded));
}

TEST(RoundHalfEvenTest, PassesNonFiniteValuesThrough) {
  EXPECT_EQ(roundHalfEven(std::numeric_limits<double>::infinity(), 3),
            std::numeric_limits<double>::infinity());
  // NaN is unequal even to itself, so isnan has to stand in for EXPECT_EQ.
  EXPECT_TRUE(std::isnan(roundHalfEven(std::numeric_limits<double>::quiet_NaN(), 3)));
}

// Zero is the lowest count accepted, as the whole-number rows of the table show; -1 is an error
// and does not mean rounding to tens.
TEST(RoundHalfEvenTest, RejectsNegativeDecimals) { EXPECT_THROW(roundHalfEven(1.5, -1), Error); }

struct SingleCase {
  const char* name;
  float value;
  // Text of whatever length, put where the decimal point goes, in the exponent form too: "::"
  // turns 0.5 into "0::5".
  const char* separator;
  const char* expected;
};

// The rows on either side of a limit fix where the form changes: 9999999 is plain and 10^7 takes
// the exponent, 10^-4 is plain and 10^-5 takes the exponent. Digits are rounded to seven first and
// trailing zeros dropped after, so 2.0000001 becomes 2.000000 and then "2". The exponent has a
// sign and at least two digits.
const SingleCase kSingleCases[] = {
    {"zero", 0.0f, ".", "0"},
    {"negative zero", -0.0f, ".", "0"},
    {"a whole number has no separator", -80.0f, ".", "-80"},
    {"a frame rate of 60", 60.0f, ".", "60"},
    {"a leading 0 below 1", 0.003f, ".", "0.003"},
    {"the single nearest 0.1 shows as 0.1", 0.1f, ".", "0.1"},
    {"the single nearest -58.2", -58.2f, ".", "-58.2"},
    {"seven whole digits, no thousands separator", 1234567.0f, ".", "1234567"},
    {"more than seven digits round to seven", 12345.678f, ".", "12345.68"},
    {"rounding to seven digits drops trailing zeros", 2.0000001f, ".", "2"},
    {"below 1 with seven digits", 0.99999994f, ".", "0.9999999"},
    {"largest plain whole number", 9999999.0f, ".", "9999999"},
    {"from 10^7 the exponent form", 1e7f, ".", "1E+07"},
    {"exponent form keeps seven digits", 12345678.0f, ".", "1.234568E+07"},
    {"largest single", std::numeric_limits<float>::max(), ".", "3.402823E+38"},
    {"10^-4 is still plain", 0.0001f, ".", "0.0001"},
    {"below 10^-4 the exponent form", 0.00001f, ".", "1E-05"},
    {"small mantissa with digits", -1.5e-10f, ".", "-1.5E-10"},
    // Exact ties: the single holds the eight digits written, the eighth a 5.
    {"a tie at the seventh digit goes to the even 6", 12345665.0f, ".", "1.234566E+07"},
    {"a tie at the seventh digit goes up to the even 8", 12345675.0f, ".", "1.234568E+07"},
    {"a negative tie goes to the even neighbour", -12345665.0f, ".", "-1.234566E+07"},
    {"a half after seven whole digits goes to the even 0", 1000000.5f, ".", "1000000"},
    {"a half after seven whole digits goes up to the even 2", 1000001.5f, ".", "1000002"},
    // 2^-11 is 0.00048828125 exactly.
    {"a tie below 1 goes to the even 2", 0x1p-11f, ".", "0.0004882812"},
    {"comma separator", 1.3f, ",", "1,3"},
    {"comma separator in the exponent form", 12345678.0f, ",", "1,234568E+07"},
    {"a longer separator", 0.5f, "::", "0::5"},
};

TEST(SingleTextTest, GeneralNumberFormatWithSevenDigits) {
  for (const SingleCase& c : kSingleCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(singleText(c.value, c.separator), c.expected);
  }
}

// The same row shape as SingleCase, but the value stays a double, so fifteen digits count instead
// of seven.
struct DoubleCase {
  const char* name;
  double value;
  const char* separator;
  const char* expected;
};

// The form is chosen after rounding: 999999999999999.9 has fifteen whole digits, rounds up to
// 10^15 and so takes the exponent form, while 123456789012345 stays plain. Fifteen digits also
// hide the error of 0.1 + 0.2, whose double first differs from 0.3 at the seventeenth digit.
const DoubleCase kDoubleCases[] = {
    {"zero", 0.0, ".", "0"},
    {"negative zero", -0.0, ".", "0"},
    {"one thrust step", 0.003, ".", "0.003"},
    {"a rounded altitude", 1.3, ".", "1.3"},
    {"a tie rounded to even", 0.12, ".", "0.12"},
    {"a negative altitude", -0.02, ".", "-0.02"},
    {"fifteen digits hide the binary tail", 0.1 + 0.2, ".", "0.3"},
    {"largest double below 1 rounds to 1", 0.99999999999999989, ".", "1"},
    {"fifteen whole digits", 123456789012345.0, ".", "123456789012345"},
    {"rounding up into 10^15 takes the exponent form", 999999999999999.9, ".", "1E+15"},
    {"exponent form keeps fifteen digits", 1234567890123456.0, ".", "1.23456789012346E+15"},
    // Exact ties: the double holds the sixteen digits written, the sixteenth a 5.
    {"a tie at the fifteenth digit goes to the even 0", 1000000000000005.0, ".", "1E+15"},
    {"a tie at the fifteenth digit goes up to the even 2", 1000000000000015.0, ".",
     "1.00000000000002E+15"},
    {"a half after fifteen whole digits goes up to the even 6", 123456789012345.5, ".",
     "123456789012346"},
    {"a half after fifteen whole digits goes to the even 4", 123456789012344.5, ".",
     "123456789012344"},
    // 2^-22 is 2.384185791015625E-07 exactly.
    {"a tie in the exponent form goes to the even 2", 0x1p-22, ".", "2.38418579101562E-07"},
    {"a negative tie in the exponent form", -0x1p-22, ".", "-2.38418579101562E-07"},
    {"three-digit exponent", std::numeric_limits<double>::max(), ".", "1.79769313486232E+308"},
    {"below 10^-4 the exponent form", 0.00001, ".", "1E-05"},
    {"smallest subnormal", std::numeric_limits<double>::denorm_min(), ".", "4.94065645841247E-324"},
    {"comma separator", 1.3, ",", "1,3"},
};

TEST(DoubleTextTest, GeneralNumberFormatWithFifteenDigits) {
  for (const DoubleCase& c : kDoubleCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(doubleText(c.value, c.separator), c.expected);
  }
}

TEST(DoubleTextTest, UnsetGivesEmptyText) {
  // Unset is not zero: an empty optional gives no text at all, while 0.0 gives "0". Both calls
  // leave out the separator, and the second shows that the default is a point.
  EXPECT_EQ(doubleText(std::optional<double>{}), "");
  EXPECT_EQ(doubleText(std::optional<double>{0.003}), "0.003");
}

// Text is stricter than rounding: roundHalfEven hands infinities and NaN back, so a value that
// passed through it can still throw here.
TEST(NumberTextTest, NonFiniteValuesThrow) {
  EXPECT_THROW(singleText(std::numeric_limits<float>::infinity()), Error);
  EXPECT_THROW(singleText(std::numeric_limits<float>::quiet_NaN()), Error);
  EXPECT_THROW(doubleText(-std::numeric_limits<double>::infinity()), Error);
  // An optional that holds NaN is set, so it must throw and not fall into the empty-text case.
  EXPECT_THROW(doubleText(std::optional<double>{std::numeric_limits<double>::quiet_NaN()}), Error);
}

}  // namespace

}  // namespace tarvolo
