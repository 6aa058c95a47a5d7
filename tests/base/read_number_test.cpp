// SPDX-License-Identifier: MIT
#include "base/read_number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <optional>

namespace tarvolo {

namespace {

struct WholeCase {
  const char* text;
  // Empty where the text must be refused; a syntax error, a value out of bounds and an overflow
  // all give the same empty result.
  std::optional<int> read;  // from 1 to 255
};

// Both bounds are included: 1 and 255 are read, 0 and 256 are not. A leading zero does not mean
// octal, so "017" is 17 and not 15.
const WholeCase kWholeCases[] = {
    {"1", 1},
    {"255", 255},
    {"0", std::nullopt},
    {"256", std::nullopt},
    {"017", 17},
    {"", std::nullopt},
    {"+5", std::nullopt},
    {" 5", std::nullopt},
    {"5 ", std::nullopt},
    {"5x", std::nullopt},
    {"-1", std::nullopt},
    {"1.0", std::nullopt},
    {"99999999999", std::nullopt},
};

TEST(ReadNumber, AWholeNumberIsTheWholeTextWithinItsBounds) {
  for (const WholeCase& c : kWholeCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readNumber(c.text, 1, 255), c.read);
  }
  // A minus sign is accepted when the bounds allow the value, so "-1" in the table is refused for
  // its range, not for its sign.
  EXPECT_EQ(readNumber("-7", -10, 10), -7);
}

struct FractionCase {
  const char* text;
  std::chars_format format;
  std::optional<double> read;  // from 0.05 to 0.95
};

// The exponent of "5e-1" is taken under `general` and refused under `fixed`. The "nan" row matters
// because comparisons with NaN are false: a check that only asked whether the value is below or
// above the bounds would let it through.
const FractionCase kFractionCases[] = {
    {"0.5", std::chars_format::fixed, 0.5},
    {".25", std::chars_format::fixed, 0.25},
    {"0.05", std::chars_format::fixed, 0.05},
    {"0.95", std::chars_format::fixed, 0.95},
    {"0.951", std::chars_format::fixed, std::nullopt},
    {"5e-1", std::chars_format::fixed, std::nullopt},
    {"5e-1", std::chars_format::general, 0.5},
    {"nan", std::chars_format::general, std::nullopt},
    {"inf", std::chars_format::general, std::nullopt},
    {"0.5 ", std::chars_format::general, std::nullopt},
};

TEST(ReadNumber, AFractionIsReadInItsFormatAndNoNumberIsNone) {
  for (const FractionCase& c : kFractionCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readNumber(c.text, 0.05, 0.95, c.format), c.read);
  }
}

}  // namespace

}  // namespace tarvolo
