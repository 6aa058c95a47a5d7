#include "app/number_text.h"

#include "canvas/error.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace tarvolo {

namespace {

// A double is m * 2^e with e >= -1074, so its exact decimal expansion has at most 1074
// fractional digits; the largest has 309 whole digits.
constexpr int kExactFractionDigits = 1074;
constexpr std::size_t kExactTextSize = 1 + 309 + 1 + kExactFractionDigits + 16;

/// Adds one unit in the last place to a string of decimal digits, growing it on carry.
void incrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

/// The general number format of `value` with at most `significantDigits` digits. The
/// digits come from std::to_chars, which ignores the locale (the C locale that Qt takes
/// from the environment can have a decimal comma).
std::string generalText(double value, int significantDigits, std::string_view decimalSeparator,
                        const char* what) {
  if (!std::isfinite(value)) {
    throw canvas::Error(std::string(what) + ": the value is not a finite number");
  }
  if (value == 0) {
    return "0";  // also for -0
  }
  // d.ddddddde±X, correctly rounded to the given number of significant digits; X is the
  // exponent after rounding, so 9.9999999 with 7 digits is 1.000000e+01.
  std::array<char, 64> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value,
                                     std::chars_format::scientific, significantDigits - 1);
  if (written.ec != std::errc{}) {
    throw canvas::Error(std::string(what) + ": the value could not be turned into text");
  }
  const std::string_view scientific(text.data(),
                                    static_cast<std::size_t>(written.ptr - text.data()));
  const bool negative = scientific.front() == '-';
  const std::size_t ePos = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0))) {
    if (c != '.') {
      digits.push_back(c);
    }
  }
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
  }
  std::string_view exponentText = scientific.substr(ePos + 1);
  if (exponentText.front() == '+') {
    exponentText.remove_prefix(1);
  }
  int exponent = 0;
  std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

  std::string result = negative ? "-" : "";
  const int digitCount = static_cast<int>(digits.size());
  if (exponent < -4 || exponent >= significantDigits) {
    result += digits.front();
    if (digitCount > 1) {
      result += decimalSeparator;
      result += digits.substr(1);
    }
    const int magnitude = std::abs(exponent);
    result += exponent < 0 ? "E-" : "E+";
    if (magnitude < 10) {
      result += '0';
    }
    result += std::to_string(magnitude);
  } else if (exponent >= 0) {
    const auto wholeCount = static_cast<std::size_t>(exponent + 1);
    if (digits.size() <= wholeCount) {
      result += digits;
      result.append(wholeCount - digits.size(), '0');
    } else {
      result += digits.substr(0, wholeCount);
      result += decimalSeparator;
      result += digits.substr(wholeCount);
    }
  } else {
    result += '0';
    result += decimalSeparator;
    result.append(static_cast<std::size_t>(-exponent - 1), '0');
    result += digits;
  }
  return result;
}

}  // namespace

double roundHalfEven(double value, int decimals) {
  if (decimals < 0) {
    throw canvas::Error("roundHalfEven: negative number of decimals " + std::to_string(decimals));
  }
  if (!std::isfinite(value) || decimals >= kExactFractionDigits) {
    return value;
  }
  // Rounding works on the exact decimal expansion of the double, so a tie is seen only
  // where the double lies exactly halfway (0.125), never where it lies a little off one
  // (0.015 is 0.01499999999999999944...). Scaling by 10^decimals in binary would blur that.
  std::array<char, kExactTextSize> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value,
                                     std::chars_format::fixed, kExactFractionDigits);
  if (written.ec != std::errc{}) {
    throw canvas::Error("roundHalfEven: the exact expansion did not fit");
  }
  const std::string_view exact(text.data(), static_cast<std::size_t>(written.ptr - text.data()));
  const bool negative = exact.front() == '-';
  const std::size_t point = exact.find('.');
  const std::string_view whole = exact.substr(negative ? 1 : 0, point - (negative ? 1 : 0));
  const std::string_view fraction = exact.substr(point + 1);
  const auto keptFraction = static_cast<std::size_t>(decimals);

  std::string kept(whole);
  kept += fraction.substr(0, keptFraction);
  const char next = fraction[keptFraction];
  const bool restIsZero =
      fraction.find_first_not_of('0', keptFraction + 1) == std::string_view::npos;
  const bool lastIsOdd = (kept.back() - '0') % 2 == 1;
  if (next > '5' || (next == '5' && (!restIsZero || lastIsOdd))) {
    incrementDigits(kept);
  }

  // The rounded decimal, read back as the nearest double.
  std::string rounded = negative ? "-" : "";
  rounded += kept.substr(0, kept.size() - keptFraction);
  rounded += '.';
  rounded += kept.substr(kept.size() - keptFraction);
  rounded += '0';  // "12." is not accepted for 0 decimals
  double result = 0;
  if (std::from_chars(rounded.data(), rounded.data() + rounded.size(), result).ec != std::errc{}) {
    throw canvas::Error("roundHalfEven: the rounded value " + rounded + " could not be read back");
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
