/*
 * Checks the mapping from Qt key codes to Windows virtual-key codes against tables of expected
 * values. Both tests run Row tables through VirtualKeyFromQtKey and cover contiguous ranges (F1 to
 * F24, letters, digits) with loops. The expected codes are written as literals, not as the vk
 * constants, so the header's values are not checked against themselves.
 */
#include "control/virtual_keys.h"

#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

namespace tq780 {
namespace {

struct Row {
  int qt_key;
  bool keypad;
  int vk;
};

// The codes the tool's key names are looked up by, and the keys around them.
TEST(VirtualKeyFromQtKey, NamedKeys) {
  // Enter and Home on the keypad share the code of their main-block twins, so the flag must not
  // change them; Key_unknown pins the 0 result.
  const Row rows[] = {
      {Qt::Key_Return, false, 13},      {Qt::Key_Enter, true, 13},
      {Qt::Key_Alt, false, 18},         {Qt::Key_AltGr, false, 18},
      {Qt::Key_Control, false, 17},     {Qt::Key_Shift, false, 16},
      {Qt::Key_Backspace, false, 8},    {Qt::Key_Tab, false, 9},
      {Qt::Key_Backtab, false, 9},      {Qt::Key_CapsLock, false, 20},
      {Qt::Key_Escape, false, 27},      {Qt::Key_Space, false, 32},
      {Qt::Key_NumLock, false, 144},    {Qt::Key_Pause, false, 19},
      {Qt::Key_ScrollLock, false, 145}, {Qt::Key_PageUp, false, 33},
      {Qt::Key_PageDown, false, 34},    {Qt::Key_End, false, 35},
      {Qt::Key_Home, false, 36},        {Qt::Key_Left, false, 37},
      {Qt::Key_Up, false, 38},          {Qt::Key_Right, false, 39},
      {Qt::Key_Down, false, 40},        {Qt::Key_Insert, false, 45},
      {Qt::Key_Delete, false, 46},      {Qt::Key_Print, false, 44},
      {Qt::Key_Printer, false, 42},     {Qt::Key_Super_L, false, 91},
      {Qt::Key_Super_R, false, 92},     {Qt::Key_Menu, false, 93},
      {Qt::Key_Home, true, 36},         {Qt::Key_Clear, true, 12},
      {Qt::Key_unknown, false, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(VirtualKeyFromQtKey(r.qt_key, r.keypad), r.vk) << std::hex << r.qt_key;
  }
  // The last step, n = 23, expects F24 at 135 (0x87).
  for (int n = 0; n < 24; ++n) EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_F1 + n, false), 112 + n);
}

TEST(VirtualKeyFromQtKey, CharacterKeysTakeTheCodeOfTheirKey) {
  for (int n = 0; n < 26; ++n) EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_A + n, false), 65 + n);
  for (int n = 0; n < 10; ++n) {
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_0 + n, false), 48 + n);
    // The flag alone separates the two: Key_5 is 0x35 without it and 0x65 with it.
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_0 + n, true), 0x60 + n);  // keypad digits
  }
  // Shifted characters share their key's code: underscore and minus both give 0xBD. The flag
  // splits operators, so asterisk is '8' without it and 0x6A with it. Keypad comma and period both
  // give the decimal key, 0x6E.
  const Row rows[] = {
      {Qt::Key_Exclam, false, '1'},      {Qt::Key_ParenRight, false, '0'},
      {Qt::Key_Asterisk, false, '8'},    {Qt::Key_Asterisk, true, 0x6A},
      {Qt::Key_Plus, false, 0xBB},       {Qt::Key_Plus, true, 0x6B},
      {Qt::Key_Minus, false, 0xBD},      {Qt::Key_Minus, true, 0x6D},
      {Qt::Key_Slash, false, 0xBF},      {Qt::Key_Slash, true, 0x6F},
      {Qt::Key_Period, false, 0xBE},     {Qt::Key_Period, true, 0x6E},
      {Qt::Key_Comma, true, 0x6E},       {Qt::Key_Underscore, false, 0xBD},
      {Qt::Key_Colon, false, 0xBA},      {Qt::Key_QuoteDbl, false, 0xDE},
      {Qt::Key_AsciiTilde, false, 0xC0}, {Qt::Key_BraceLeft, false, 0xDB},
      {Qt::Key_Bar, false, 0xDC},        {Qt::Key_BracketRight, false, 0xDD},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(VirtualKeyFromQtKey(r.qt_key, r.keypad), r.vk) << std::hex << r.qt_key;
  }
}

}  // namespace
}  // namespace tq780
