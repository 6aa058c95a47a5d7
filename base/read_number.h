// SPDX-License-Identifier: MIT
#pragma once
// A number a person wrote (a settings file, an environment variable): the whole text is the
// number, or there is none.

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace tarvolo {

/// The number the whole of `text` writes, as std::from_chars reads it (no spaces, no "+";
/// a floating-point one in `format`), when it lies in [low, high]; none for any other text,
/// "nan" too.
template <class Number>
std::optional<Number> readNumber(
    std::string_view text, Number low, Number high,
    [[maybe_unused]] std::chars_format format = std::chars_format::general) {
  Number value{};
  const char* const end = text.data() + text.size();
  std::from_chars_result read{};
  if constexpr (std::is_floating_point_v<Number>) {
    read = std::from_chars(text.data(), end, value, format);
  } else {
    read = std::from_chars(text.data(), end, value);
  }
  if (read.ec != std::errc{} || read.ptr != end || !(value >= low && value <= high)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace tarvolo
