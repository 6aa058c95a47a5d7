// SPDX-License-Identifier: MIT
#pragma once
// The virtual-key codes of the keys that fly the aircraft, as the canvas's KeyDown and
// KeyUp report them. Plain C++, so the flight controls need no window system.

#include <cstdint>

namespace tarvolo::keys {

inline constexpr std::int16_t kEnd = 35;
inline constexpr std::int16_t kHome = 36;
inline constexpr std::int16_t kLeft = 37;
inline constexpr std::int16_t kUp = 38;
inline constexpr std::int16_t kRight = 39;
inline constexpr std::int16_t kDown = 40;

}  // namespace tarvolo::keys
