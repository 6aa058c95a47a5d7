// SPDX-License-Identifier: MIT
#include "base/error.h"

#include <array>
#include <charconv>
#include <limits>
#include <system_error>

namespace tarvolo {

namespace {

template <typename T>
std::string shortestText(T value) {
  // Sign, max_digits10 digits, point, "e-" and three exponent digits: the longest shortest
  // text of a double is "-2.2250738585072014e-308", 24 characters.
  constexpr std::size_t kLongest = 1 + std::numeric_limits<T>::max_digits10 + 1 + 2 + 3;
  std::array<char, kLongest> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{}) {
    return "(a number without text)";  // the message keeps what failed
  }
  return std::string(text.data(), end);
}

}  // namespace

std::string errorNumberText(double value) { return shortestText(value); }

std::string errorNumberText(float value) { return shortestText(value); }

}  // namespace tarvolo
