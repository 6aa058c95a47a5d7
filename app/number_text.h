#pragma once
// Number text: rounding half to even and the general number format.

#include <optional>
#include <string>
#include <string_view>

/// `value` rounded to `decimals` decimal places, half to even, as the nearest double.
double RoundHalfEven(double value, int decimals);

/// The general number format of a single: at most 7 significant digits, shortest plain
/// text, `decimalSeparator` between the whole and the fractional digits.
std::string SingleText(float value, std::string_view decimalSeparator = ".");

/// The general number format of a double: at most 15 significant digits.
std::string DoubleText(double value, std::string_view decimalSeparator = ".");

/// Like DoubleText; an unset number gives empty text.
std::string DoubleText(const std::optional<double>& value, std::string_view decimalSeparator = ".");
