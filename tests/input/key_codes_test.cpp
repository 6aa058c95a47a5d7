// SPDX-License-Identifier: MIT
#include "input/key_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvolo {
namespace {

// Checks two translations of Qt key events: virtualKeyCode turns a Qt key and its modifiers into a
// virtual-key code, and shiftState turns the modifiers into a sum of bits. Both run through tables
// of rows, whose names go into the trace of a failure. The modifiers matter to the key code
// because Qt gives a keypad key the same key value as its main counterpart and tells the two apart
// by a flag.
struct KeyRow {
  const char* name;
  int qtKey;
  Qt::KeyboardModifiers modifiers;
  int code;  // the canvas's virtual-key code
};

// Qt reports the character, not the key, for a shifted digit, so Key_Exclam has to come back as
// the 1 key. The keypad flag picks between pairs such as 109 and 189 for Key_Minus or 96 and 48
// for Key_0, yet leaves Left and Home alone. Function keys run on from 112, so F24 is 112 + 23 =
// 135, and a key without a code gives 0.
const KeyRow kKeys[] = {
    // The program's keys.
    {"End", Qt::Key_End, {}, 35},
    {"Home", Qt::Key_Home, {}, 36},
    {"Left", Qt::Key_Left, {}, 37},
    {"Up", Qt::Key_Up, {}, 38},
    {"Right", Qt::Key_Right, {}, 39},
    {"Down", Qt::Key_Down, {}, 40},
    // Arrows of the keypad with Num Lock off are the arrow keys.
    {"KeypadLeft", Qt::Key_Left, Qt::KeypadModifier, 37},
    {"KeypadHome", Qt::Key_Home, Qt::KeypadModifier, 36},
    {"Space", Qt::Key_Space, {}, 32},
    {"Backspace", Qt::Key_Backspace, {}, 8},
    {"Tab", Qt::Key_Tab, {}, 9},
    {"ShiftTab", Qt::Key_Backtab, Qt::ShiftModifier, 9},
    {"Return", Qt::Key_Return, {}, 13},
    {"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, 13},
    {"Escape", Qt::Key_Escape, {}, 27},
    {"PageUp", Qt::Key_PageUp, {}, 33},
    {"PageDown", Qt::Key_PageDown, {}, 34},
    {"Insert", Qt::Key_Insert, {}, 45},
    {"Delete", Qt::Key_Delete, {}, 46},
    {"Shift", Qt::Key_Shift, Qt::ShiftModifier, 16},
    {"Control", Qt::Key_Control, Qt::ControlModifier, 17},
    {"Alt", Qt::Key_Alt, Qt::AltModifier, 18},
    {"Pause", Qt::Key_Pause, {}, 19},
    {"CapsLock", Qt::Key_CapsLock, {}, 20},
    {"NumLock", Qt::Key_NumLock, {}, 144},
    {"ScrollLock", Qt::Key_ScrollLock, {}, 145},
    {"Digit0", Qt::Key_0, {}, '0'},
    {"Digit9", Qt::Key_9, {}, '9'},
    {"LetterA", Qt::Key_A, {}, 'A'},
    {"ShiftedLetterA", Qt::Key_A, Qt::ShiftModifier, 'A'},
    {"LetterZ", Qt::Key_Z, {}, 'Z'},
    {"ShiftedDigit1", Qt::Key_Exclam, Qt::ShiftModifier, '1'},
    {"ShiftedDigit0", Qt::Key_ParenRight, Qt::ShiftModifier, '0'},
    {"F1", Qt::Key_F1, {}, 112},
    {"F12", Qt::Key_F12, {}, 123},
    {"F24", Qt::Key_F24, {}, 135},
    {"Keypad0", Qt::Key_0, Qt::KeypadModifier, 96},
    {"Keypad9", Qt::Key_9, Qt::KeypadModifier, 105},
    {"KeypadMultiply", Qt::Key_Asterisk, Qt::KeypadModifier, 106},
    {"KeypadAdd", Qt::Key_Plus, Qt::KeypadModifier, 107},
    {"KeypadSubtract", Qt::Key_Minus, Qt::KeypadModifier, 109},
    {"KeypadDecimal", Qt::Key_Period, Qt::KeypadModifier, 110},
    {"KeypadDivide", Qt::Key_Slash, Qt::KeypadModifier, 111},
    {"Semicolon", Qt::Key_Semicolon, {}, 186},
    {"Plus", Qt::Key_Plus, Qt::ShiftModifier, 187},
    {"Comma", Qt::Key_Comma, {}, 188},
    {"Minus", Qt::Key_Minus, {}, 189},
    {"Period", Qt::Key_Period, {}, 190},
    {"Slash", Qt::Key_Slash, {}, 191},
    {"Grave", Qt::Key_QuoteLeft, {}, 192},
    {"BracketLeft", Qt::Key_BracketLeft, {}, 219},
    {"Backslash", Qt::Key_Backslash, {}, 220},
    {"BracketRight", Qt::Key_BracketRight, {}, 221},
    {"Apostrophe", Qt::Key_Apostrophe, {}, 222},
    {"Unmapped", Qt::Key_VolumeUp, {}, 0},
};

TEST(VirtualKeyCode, MapsQtKeysToTheVirtualKeyCodes) {
  for (const KeyRow& row : kKeys) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(virtualKeyCode(row.qtKey, row.modifiers), row.code);
  }
}

// Leaving out the modifiers means none are set: Key_Asterisk then counts as the shifted 8 rather
// than the keypad's 106, while Key_Home gives 36 with or without the keypad flag.
TEST(VirtualKeyCode, WithoutModifiersTheKeypadDigitIsTheDigit) {
  EXPECT_EQ(virtualKeyCode(Qt::Key_5), '5');
  EXPECT_EQ(virtualKeyCode(Qt::Key_Asterisk), '8');
  EXPECT_EQ(virtualKeyCode(Qt::Key_Home), 36);
}

struct ShiftRow {
  const char* name;
  Qt::KeyboardModifiers modifiers;
  // Shift adds 1, Ctrl 2 and Alt 4, the same numbers as in a chord's shift; Shift with Ctrl is 1 +
  // 2 = 3, and the keypad and Meta flags add nothing.
  int state;
};

const ShiftRow kShiftStates[] = {
    {"None", {}, 0},
    {"Shift", Qt::ShiftModifier, 1},
    {"Ctrl", Qt::ControlModifier, 2},
    {"Alt", Qt::AltModifier, 4},
    {"ShiftCtrl", Qt::ShiftModifier | Qt::ControlModifier, 3},
    {"All", Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 7},
    {"KeypadAndMetaCountNot", Qt::KeypadModifier | Qt::MetaModifier, 0},
};

TEST(ShiftState, AddsShiftCtrlAndAlt) {
  for (const ShiftRow& row : kShiftStates) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(shiftState(row.modifiers), row.state);
  }
}

}  // namespace
}  // namespace tarvolo
