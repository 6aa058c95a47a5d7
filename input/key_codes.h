// SPDX-License-Identifier: MIT
#pragma once
// The keyboard codes that the canvas reports: its own virtual-key codes, fixed numbers that
// do not depend on the window system (8 Backspace, 13 Return, 37 Left, 65 'A' ...), so
// that a key handler compares plain numbers (input/key_table.h).

#include "input/key_table.h"

#include <Qt>

#include <cstdint>

namespace tarvolo {

/// The virtual-key code for a Qt key (35 End, 36 Home, 37 Left, 38 Up, 39 Right, 40 Down,
/// 32 space, letters and digits their ASCII capitals, 112 F1 ...); 0 if there is none.
/// A shifted symbol counts as the key that carries it on a US keyboard ('!' is '1').
std::int16_t virtualKeyCode(int qtKey);

/// As above, with the event's modifiers: keys of the numeric keypad (Qt::KeypadModifier)
/// have codes of their own (96 to 105 for the digits, 106 '*', 107 '+', 109 '-',
/// 110 decimal point, 111 '/').
std::int16_t virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

/// The shift state of the virtual-key events: 1 Shift, 2 Ctrl, 4 Alt, added together.
std::int16_t shiftState(Qt::KeyboardModifiers modifiers);

}  // namespace tarvolo
