// SPDX-License-Identifier: MIT
#include "base/echoed_text.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace tarvolo {

namespace {

std::string hexEscape(const char* format, unsigned value) {
  std::array<char, 8> text{};
  const int length = std::snprintf(text.data(), text.size(), format, value);
  return std::string(text.data(), static_cast<std::size_t>(length));
}

/// The length of the well-formed UTF-8 sequence of two to four bytes at the start of
/// `text`, and its code point; length 0 when there is none.
struct Sequence {
  std::size_t length = 0;
  char32_t codePoint = 0;
};

// Reads the first byte unconditionally, so `text` must not be empty.
Sequence multiByteSequence(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t codePoint = 0;
  // The lowest code point that needs this length: e0 80 80 decodes to 0, below 0x800, and is
  // refused as overlong.
  char32_t smallest = 0;
  // c0 and c1 could begin only overlong forms, and 80 to bf are continuation bytes.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, codePoint = lead & 0x1f, smallest = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, codePoint = lead & 0x0f, smallest = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, codePoint = lead & 0x07, smallest = 0x10000;
  } else {
    return {};
  }
  if (text.size() < length) {
    return {};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) {
      return {};
    }
    // Each continuation byte adds six bits: c3 a9 gives (0x03 << 6) | 0x29 = 0xe9.
    codePoint = (codePoint << 6) | (byte(i) & 0x3f);
  }
  // Overlong forms, UTF-16's surrogates and what lies beyond Unicode are not UTF-8.
  if (codePoint < smallest || (codePoint >= 0xd800 && codePoint <= 0xdfff) ||
      codePoint > 0x10ffff) {
    return {};
  }
  return {length, codePoint};
}

}  // namespace

std::string echoedText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) {
      // Doubled, so a backslash in the text can't be mistaken for the start of an escape.
      shown += c == '\\' ? std::string("\\\\") : std::string(1, static_cast<char>(c));
      ++i;
    } else if (c == '\n') {
      shown += "\\n", ++i;
    } else if (c == '\r') {
      shown += "\\r", ++i;
    } else if (c == '\t') {
      shown += "\\t", ++i;
    } else if (const Sequence sequence = multiByteSequence(text.substr(i)); sequence.length > 0) {
      // A valid sequence decodes to at least 0x80, so this catches the control characters 0x80 to
      // 0x9f.
      if (sequence.codePoint <= 0x9f) {
        shown += hexEscape("\\u%04x", static_cast<unsigned>(sequence.codePoint));
      } else {
        shown += text.substr(i, sequence.length);
      }
      i += sequence.length;
    } else {
      // Other control characters, 0x7f and malformed bytes end here; stepping one byte lets
      // decoding resume at the next, so e2 41 becomes \xe2A.
      shown += hexEscape("\\x%02x", c);
      ++i;
    }
  }
  return shown;
}

}  // namespace tarvolo
