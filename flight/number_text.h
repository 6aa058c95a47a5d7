// SPDX-License-Identifier: MIT
#pragma once
// Number text: rounding half to even and the general number format.

#include <optional>
#include <string>
#include <string_view>

namespace tarvolo {

/// `value` rounded to `decimals` decimal places (0 or more), half to even on the exact
/// decimal value of the double, as the double nearest to the rounded decimal. Infinite
/// and NaN values come back unchanged; negative `decimals` throw Error.
double roundHalfEven(double value, int decimals);

/// The general number format of a single: the value rounded to 7 significant digits,
/// shortest plain text, `decimalSeparator` between the whole and the fractional digits.
/// Exponent form ("1.234568E+07", "1E-05") when the rounded value's decimal exponent is
/// 7 or more or below -4. Throws Error for an infinite or NaN value.
std::string singleText(float value, std::string_view decimalSeparator = ".");

/// The general number format of a double: as singleText with 15 significant digits, and
/// exponent form from a decimal exponent of 15 or below -4.
std::string doubleText(double value, std::string_view decimalSeparator = ".");

/// Like doubleText; an unset number gives empty text.
std::string doubleText(const std::optional<double>& value, std::string_view decimalSeparator = ".");

}  // namespace tarvolo
