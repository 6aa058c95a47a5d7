// SPDX-License-Identifier: MIT
#include "flight/number_text.h"

#include "base/error.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace tarvolo {

namespace {

// A double is m * 2^e with e >= -1074, so its exact decimal expansion has at most 1074
// fractional digits; the largest has 309 whole digits.
constexpr int kExactFractionDigits = 1074;
constexpr std::size_t kFixedTextSize = 1 + 309 + 1 + kExactFractionDigits;

/// The general number format of `value` with at most `significantDigits` digits: the text
/// of std::to_chars (as printf's %.Pg in the C locale, whatever locale the process has),
/// with `decimalSeparator` for the point and "E" for "e".
std::string generalText(double value, int significantDigits, std::string_view decimalSeparator,
                        const char* what) {
  if (!std::isfinite(value)) {
    throw Error(std::string(what) + ": the value is not a finite number");
  }
  if (value == 0) {
    return "0";  // also for -0
  }
  // Long enough for "-d.dddddddddddddde-ddd" with 15 digits.
  std::array<char, 32> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value,
                                          std::chars_format::general, significantDigits);
  if (error != std::errc{}) {
    throw Error(std::string(what) + ": the value could not be turned into text");
  }
  std::string result;
  for (const char c : std::string_view(text.data(), static_cast<std::size_t>(end - text.data()))) {
    if (c == '.') {
      result += decimalSeparator;
    } else if (c == 'e') {
      result += 'E';
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace

double roundHalfEven(double value, int decimals) {
  if (decimals < 0) {
    throw Error("roundHalfEven: negative number of decimals " + std::to_string(decimals));
  }
  if (!std::isfinite(value) || decimals >= kExactFractionDigits) {
    return value;
  }
  // std::to_chars rounds the exact decimal value of the double, half to even, so a tie is
  // seen only where the double lies exactly halfway (0.125), never where it lies a little
  // off one (0.015 is 0.01499999999999999944...). Scaling by 10^decimals in binary would
  // blur that. The rounded decimal is then read back as the nearest double.
  std::array<char, kFixedTextSize> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value,
                                     std::chars_format::fixed, decimals);
  if (written.ec != std::errc{}) {
    throw Error("roundHalfEven: the rounded value did not fit");
  }
  double result = 0;
  const auto read = std::from_chars(text.data(), written.ptr, result);
  if (read.ec != std::errc{} || read.ptr != written.ptr) {
    throw Error("roundHalfEven: the rounded value " + std::string(text.data(), written.ptr) +
                " could not be read back");
  }
  return result;
}

std::string singleText(float value, std::string_view decimalSeparator) {
  return generalText(value, 7, decimalSeparator, "singleText");
}

std::string doubleText(double value, std::string_view decimalSeparator) {
  return generalText(value, 15, decimalSeparator, "doubleText");
}

std::string doubleText(const std::optional<double>& value, std::string_view decimalSeparator) {
  return value ? doubleText(*value, decimalSeparator) : std::string();
}

}  // namespace tarvolo
