// SPDX-License-Identifier: MIT
#include "base/error.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tarvolo {

namespace {

// Checks the decimal text that errorNumberText gives a floating-point number: the shortest that
// reads back as the same value, judged in the number's own type. Doubles and singles each have a
// table of values with their exact texts, and a test that walks it. The type of the value passed
// decides which digits count as shortest, so a row belongs in the table of its own type.
struct DoubleRow {
  const char* name;
  double value;
  const char* text;
};

// The row halfway past the largest single guards against a detour through float, where
// 0x1.ffffffp+127 would round to infinity.
const DoubleRow kDoubleRows[] = {
    {"a tenth", 0.1, "0.1"},
    {"the double nearest the single nearest a tenth", 0.100000001490116119384765625,
     "0.10000000149011612"},
    {"a large power of ten", 1e300, "1e+300"},
    {"the smallest subnormal", 5e-324, "5e-324"},
    {"the longest text, minus the smallest normal", -2.2250738585072014e-308,
     "-2.2250738585072014e-308"},
    {"halfway past the largest single", 0x1.ffffffp+127, "3.4028235677973366e+38"},
    {"negative zero", -0.0, "-0"},
    {"infinity", std::numeric_limits<double>::infinity(), "inf"},
    {"minus infinity", -std::numeric_limits<double>::infinity(), "-inf"},
    {"not a number", std::numeric_limits<double>::quiet_NaN(), "nan"},
    {"not a number, sign bit set", -std::numeric_limits<double>::quiet_NaN(), "-nan"},
};

TEST(ErrorNumberText, ADoubleIsItsShortestTextThatReadsBack) {
  for (const DoubleRow& row : kDoubleRows) {
    // EXPECT_EQ lets the loop go on after a mismatch, so the trace tells which row failed.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(errorNumberText(row.value), row.text);
  }
}

struct SingleRow {
  const char* name;
  // Must stay float: widened to double, 0.1f would read "0.10000000149011612", as in the double
  // table.
  float value;
  const char* text;
};

// A single's own shortest digits: 1e-9f is 9.99999971718068740e-10 as a double.
const SingleRow kSingleRows[] = {
    {"a tenth", 0.1f, "0.1"},
    {"a billionth", 1e-9f, "1e-09"},
    {"minus a billionth", -1e-9f, "-1e-09"},
    {"the largest single", std::numeric_limits<float>::max(), "3.4028235e+38"},
    {"the smallest normal single", std::numeric_limits<float>::min(), "1.1754944e-38"},
    {"the smallest subnormal single", std::numeric_limits<float>::denorm_min(), "1e-45"},
    {"2^24, whole", 16777216.0f, "16777216"},
    {"infinity", std::numeric_limits<float>::infinity(), "inf"},
    {"not a number", std::numeric_limits<float>::quiet_NaN(), "nan"},
};

TEST(ErrorNumberText, ASingleIsItsOwnShortestTextNotThatOfTheDoubleItWidensTo) {
  for (const SingleRow& row : kSingleRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(errorNumberText(row.value), row.text);
  }
}

}  // namespace

}  // namespace tarvolo
