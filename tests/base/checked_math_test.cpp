// SPDX-License-Identifier: MIT
#include "base/checked_math.h"

#include "tests/support/error_cases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarvolo {

namespace {

// One conversion that must succeed. The result is compared for exact equality, so `expected` has
// to be the very single wanted, not one close to it.
struct NarrowCase {
  const char* name;
  double value;
  float expected;
};

// The largest single is 0x1.fffffep+127; halfway to the next power of two, 0x1.ffffffp+127,
// the nearest single is infinite (the tie goes to the even neighbour, 2^128).
const NarrowCase kNarrowCases[] = {
    {"a single's value is kept", 0.75, 0.75f},
    {"rounds to the nearest single", 0.1, 0.1f},
    {"the largest single", 0x1.fffffep+127, 0x1.fffffep+127f},
    {"just below the tie rounds down to the largest single", 0x1.fffffefffffffp+127,
     0x1.fffffep+127f},
    {"negative, just below the tie", -0x1.fffffefffffffp+127, -0x1.fffffep+127f},
    {"below the smallest subnormal single goes to zero", 0x1p-160, 0.0f},
};

TEST(NarrowToSingleTest, RoundsToTheNearestFiniteSingle) {
  for (const NarrowCase& c : kNarrowCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(narrowToSingle(c.value, "the value"), c.expected);
  }
}

// The first value here and the "just below the tie" row of kNarrowCases are neighbouring doubles,
// so the two tests together fix the limit to the last bit: 0x1.fffffefffffffp+127 is still
// rounded, 0x1.ffffffp+127 throws.
TEST(NarrowToSingleTest, AValueWhoseNearestSingleIsNotFiniteThrows) {
  const double cases[] = {
      0x1.ffffffp+127,  // the tie: its nearest single is 2^128, infinite
      -0x1.ffffffp+127,
      0x1.ffffff0000001p+127,
      0x1p+128,
      1e300,
      std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(),
  };
  for (const double value : cases) {
    SCOPED_TRACE(value);
    EXPECT_THROW(narrowToSingle(value, "the value"), Error);
  }
}

TEST(NarrowToSingleTest, TheMessageNamesWhatAndTheValue) {
  // The value is expected with 17 significant digits. With six, the tie and the largest single,
  // 3.4028234663852886e+38, would both read 3.40282e+38, and the message would not show why one of
  // them is refused.
  expectError({"the tie", [] { narrowToSingle(0x1.ffffffp+127, "Sink: the move"); },
               "Sink: the move is not a finite single-precision number (3.4028235677973366e+38)"},
              MessageMatch::Whole);
}

TEST(RequireFiniteTest, PassesFiniteValuesAndThrowsOnOthers) {
  // The lowest finite double, right at the edge of the range, comes back unchanged; the returned
  // value lets a caller check a number in the middle of an expression.
  EXPECT_EQ(requireFinite(-0x1.fffffffffffffp+1023, "the value"), -0x1.fffffffffffffp+1023);
  EXPECT_EQ(requireFinite(0.003, "the value"), 0.003);
  EXPECT_THROW(requireFinite(std::numeric_limits<double>::infinity(), "the value"), Error);
  EXPECT_THROW(requireFinite(std::numeric_limits<double>::quiet_NaN(), "the value"), Error);
}

TEST(RequireFiniteTest, TheMessagesNameWhatAndTheValue) {
  expectError({"a double", [] { requireFinite(std::numeric_limits<double>::infinity(), "Thrust"); },
               "Thrust is not a finite number (inf)"},
              MessageMatch::Whole);
  expectError({"an argument",
               [] {
                 // The bad value stands second, so a check that stopped after the first argument
                 // would fail here. The message gives no position, just the name of the call and
                 // the value.
                 requireFiniteArguments({1.0f, std::numeric_limits<float>::quiet_NaN()},
                                        "SetPosition");
               },
               "SetPosition: argument is not a finite number (nan)"},
              MessageMatch::Whole);
}

TEST(RequireFiniteTest, FiniteArgumentsPass) {
  // An empty list holds nothing to refuse, so it passes.
  EXPECT_NO_THROW(requireFiniteArguments({}, "SetRange"));
  EXPECT_NO_THROW(
      requireFiniteArguments({-std::numeric_limits<float>::max(), 0.0f, 1e-45f}, "SetRange"));
  // An infinity in last place, and a negative one, is still found.
  EXPECT_THROW(requireFiniteArguments({0.0f, -std::numeric_limits<float>::infinity()}, "SetRange"),
               Error);
}

}  // namespace

}  // namespace tarvolo
