// SPDX-License-Identifier: MIT
#pragma once
// The stored help text split into its lines: the one place where the tests take its CR LF
// line ends apart.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tarvolo::help {

/// The lines of `text`, each without its CR LF; fails the test on text after the last
/// CR LF.
inline std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      ADD_FAILURE() << "text after the last CR LF: " << text.substr(start);
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace tarvolo::help
