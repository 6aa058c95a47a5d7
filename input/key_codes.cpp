// SPDX-License-Identifier: MIT
#include "input/key_codes.h"

#include <algorithm>
#include <array>

namespace tarvolo {
namespace {

// Turns Qt key values and modifiers into the canvas's virtual-key codes and shift state. The
// one-argument virtualKeyCode computes letters, digits, space and function keys and searches
// kNamedKeys for the rest; the two-argument one tries the keypad's codes first and falls back on
// it. A code of 0 means "none" throughout, so no table row may use it. Several Qt keys can share a
// code, as Key_Semicolon and Key_Colon share 186, so a code does not lead back to one Qt key.
struct KeyCode {
  int qtKey;
  std::int16_t code;
};

// Keys whose code is not their ASCII value (letters, digits and space are).
constexpr std::array kNamedKeys{
    KeyCode{Qt::Key_Backspace, 8},
    KeyCode{Qt::Key_Tab, 9},
    KeyCode{Qt::Key_Backtab, 9},
    KeyCode{Qt::Key_Clear, 12},
    KeyCode{Qt::Key_Return, 13},
    KeyCode{Qt::Key_Enter, 13},
    KeyCode{Qt::Key_Shift, 16},
    KeyCode{Qt::Key_Control, 17},
    KeyCode{Qt::Key_Alt, 18},
    KeyCode{Qt::Key_AltGr, 18},
    KeyCode{Qt::Key_Pause, 19},
    KeyCode{Qt::Key_CapsLock, 20},
    KeyCode{Qt::Key_Escape, 27},
    KeyCode{Qt::Key_PageUp, 33},
    KeyCode{Qt::Key_PageDown, 34},
    KeyCode{Qt::Key_End, keys::kEnd},
    KeyCode{Qt::Key_Home, keys::kHome},
    KeyCode{Qt::Key_Left, keys::kLeft},
    KeyCode{Qt::Key_Up, keys::kUp},
    KeyCode{Qt::Key_Right, keys::kRight},
    KeyCode{Qt::Key_Down, keys::kDown},
    KeyCode{Qt::Key_Select, 41},
    KeyCode{Qt::Key_Printer, 42},
    KeyCode{Qt::Key_Execute, 43},
    KeyCode{Qt::Key_Print, 44},
    KeyCode{Qt::Key_Insert, 45},
    KeyCode{Qt::Key_Delete, 46},
    KeyCode{Qt::Key_Help, 47},
    KeyCode{Qt::Key_Meta, 91},
    KeyCode{Qt::Key_Super_L, 91},
    KeyCode{Qt::Key_Super_R, 92},
    KeyCode{Qt::Key_Menu, 93},
    KeyCode{Qt::Key_Sleep, 95},
    KeyCode{Qt::Key_NumLock, 144},
    KeyCode{Qt::Key_ScrollLock, 145},
    // The punctuation keys of a US keyboard, unshifted and shifted.
    KeyCode{Qt::Key_Semicolon, 186},
    KeyCode{Qt::Key_Colon, 186},
    KeyCode{Qt::Key_Equal, 187},
    KeyCode{Qt::Key_Plus, 187},
    KeyCode{Qt::Key_Comma, 188},
    KeyCode{Qt::Key_Less, 188},
    KeyCode{Qt::Key_Minus, 189},
    KeyCode{Qt::Key_Underscore, 189},
    KeyCode{Qt::Key_Period, 190},
    KeyCode{Qt::Key_Greater, 190},
    KeyCode{Qt::Key_Slash, 191},
    KeyCode{Qt::Key_Question, 191},
    KeyCode{Qt::Key_QuoteLeft, 192},
    KeyCode{Qt::Key_AsciiTilde, 192},
    KeyCode{Qt::Key_BracketLeft, 219},
    KeyCode{Qt::Key_BraceLeft, 219},
    KeyCode{Qt::Key_Backslash, 220},
    KeyCode{Qt::Key_Bar, 220},
    KeyCode{Qt::Key_BracketRight, 221},
    KeyCode{Qt::Key_BraceRight, 221},
    KeyCode{Qt::Key_Apostrophe, 222},
    KeyCode{Qt::Key_QuoteDbl, 222},
    // Shifted digits of a US keyboard.
    KeyCode{Qt::Key_ParenRight, '0'},
    KeyCode{Qt::Key_Exclam, '1'},
    KeyCode{Qt::Key_At, '2'},
    KeyCode{Qt::Key_NumberSign, '3'},
    KeyCode{Qt::Key_Dollar, '4'},
    KeyCode{Qt::Key_Percent, '5'},
    KeyCode{Qt::Key_AsciiCircum, '6'},
    KeyCode{Qt::Key_Ampersand, '7'},
    KeyCode{Qt::Key_Asterisk, '8'},
    KeyCode{Qt::Key_ParenLeft, '9'},
};

// Keys of the numeric keypad that have codes of their own.
constexpr std::array kKeypadKeys{
    KeyCode{Qt::Key_Asterisk, 106}, KeyCode{Qt::Key_Plus, 107},  KeyCode{Qt::Key_Minus, 109},
    KeyCode{Qt::Key_Period, 110},   KeyCode{Qt::Key_Comma, 110}, KeyCode{Qt::Key_Slash, 111},
};

template <std::size_t N>
std::int16_t lookUp(const std::array<KeyCode, N>& table, int qtKey) {
  // The first row with the key wins, so a second row for the same Qt key in one table would have
  // no effect.
  const auto entry =
      std::ranges::find_if(table, [qtKey](const KeyCode& k) { return k.qtKey == qtKey; });
  return entry != table.end() ? entry->code : 0;
}

}  // namespace

std::int16_t virtualKeyCode(int qtKey) {
  if (qtKey == Qt::Key_Space || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) ||
      (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) {
    return static_cast<std::int16_t>(qtKey);  // Qt's codes for these are their ASCII capitals
  }
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
    // Qt numbers F1 to F24 consecutively, so the distance from F1 is enough: F5 gives 112 + 4 =
    // 116, and F24 gives 135.
    return static_cast<std::int16_t>(112 + (qtKey - Qt::Key_F1));
  }
  return lookUp(kNamedKeys, qtKey);
}

std::int16_t virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
  if (modifiers.testFlag(Qt::KeypadModifier)) {
    // The keypad has to be tested before the plain lookup, because Qt reports the same key value
    // for both places: Key_7 gives 96 + 7 = 103 here, but 55, the ASCII '7', on the main keyboard.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
      return static_cast<std::int16_t>(96 + (qtKey - Qt::Key_0));
    }
    // Key_Asterisk gives 106 here, while kNamedKeys makes it '8', the key that carries it in the
    // main block. A keypad key missing from this table falls through to its ordinary code, so the
    // keypad's Enter gives 13 like Return.
    if (const std::int16_t code = lookUp(kKeypadKeys, qtKey); code != 0) {
      return code;
    }
  }
  return virtualKeyCode(qtKey);
}

std::int16_t shiftState(Qt::KeyboardModifiers modifiers) {
  // Each modifier adds its own bit, so the sum is unambiguous: Ctrl+Shift is 3, and all three
  // together are 7. Other modifiers, such as Meta or the keypad flag, leave the state unchanged.
  int state = 0;
  if (modifiers.testFlag(Qt::ShiftModifier)) {
    state += 1;
  }
  if (modifiers.testFlag(Qt::ControlModifier)) {
    state += 2;
  }
  if (modifiers.testFlag(Qt::AltModifier)) {
    state += 4;
  }
  return static_cast<std::int16_t>(state);
}

}  // namespace tarvolo
