/*
 * Checks, without opening a terminal, that key codes and characters become the expected console
 * key strings and that PC character codes map to the expected Unicode and ASCII glyphs. The
 * functions are called directly and compared with fixed values, so the tests share no state and
 * can run in any order.
 */
#include "console/terminal_keys.h"

#include <gtest/gtest.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "console/console.h"
#include "console/cp437.h"

namespace tq780::console {
namespace {

std::string Ext(int code) { return std::string{'\0', static_cast<char>(code)}; }
std::string Single(int ch) { return std::string(1, static_cast<char>(ch)); }

// The F keys listed touch the edges of the ranges: F10 gives 171 + 9 = 180, F13 starts the Shift
// run at 84 and F25 the Ctrl run at 94.
TEST(TerminalKeys, KeyCodesFollowTheConsoleConvention) {
  const struct {
    int code;
    std::string key;
  } cases[] = {
      {KEY_F(1), Single(kKeyF1)},   {KEY_F(10), Single(180)},    {KEY_F(11), Single(kKeyF11)},
      {KEY_F(12), Single(kKeyF12)}, {KEY_UP, Ext(kExtUp)},       {KEY_DOWN, Ext(kExtDown)},
      {KEY_LEFT, Ext(kExtLeft)},    {KEY_RIGHT, Ext(kExtRight)}, {KEY_HOME, Ext(kExtHome)},
      {KEY_END, Ext(kExtEnd)},      {KEY_PPAGE, Ext(kExtPgUp)},  {KEY_NPAGE, Ext(kExtPgDn)},
      {KEY_IC, Ext(kExtIns)},       {KEY_DC, Ext(kExtDel)},      {KEY_ENTER, Single(kKeyEnter)},
      {KEY_BACKSPACE, Single(8)},   {KEY_F(13), Ext(84)},        {KEY_F(24), Ext(136)},
      {KEY_F(25), Ext(94)},         {KEY_BTAB, Ext(15)},
  };
  // The key code is printed on failure, since every case fails at the same source line.
  for (const auto& k : cases) EXPECT_EQ(ConsoleKeyForCode(k.code), k.key) << k.code;
  EXPECT_EQ(ConsoleKeyForCode(KEY_MOUSE), std::nullopt);
  // Beyond F36, the last function key that is mapped.
  EXPECT_EQ(ConsoleKeyForCode(KEY_F(50)), std::nullopt);
}

TEST(TerminalKeys, CharactersArriveAsTyped) {
  EXPECT_EQ(ConsoleKeyForChar('5'), "5");
  EXPECT_EQ(ConsoleKeyForChar('\r'), Single(kKeyEnter));
  EXPECT_EQ(ConsoleKeyForChar('\n'), Single(kKeyEnter));
  EXPECT_EQ(ConsoleKeyForChar(27), Single(kKeyEsc));
  EXPECT_EQ(ConsoleKeyForChar(127), Single(8));
  EXPECT_EQ(ConsoleKeyForChar(0), std::nullopt);     // would start an extended key
  EXPECT_EQ(ConsoleKeyForChar(0xAB), std::nullopt);  // would read as F1
  // Cut to one byte this would be 0xAC, or 172, which reads as F2.
  EXPECT_EQ(ConsoleKeyForChar(0x20AC), std::nullopt);
}

TEST(Cp437, GlyphsOfThePcCharacterSet) {
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(Cp437ToUnicode('A'), U'A');
  EXPECT_EQ(Cp437ToUnicode(0xC4), U'\u2500');
  EXPECT_EQ(Cp437ToUnicode(0xC9), U'\u2554');
  EXPECT_EQ(Cp437ToUnicode(0xDB), U'\u2588');
  EXPECT_EQ(Cp437ToUnicode(0x82), U'\u00E9');
  EXPECT_EQ(Cp437ToUnicode(0xFF), U'\u00A0');
  EXPECT_EQ(Cp437ToAscii(0xC4), '-');
  EXPECT_EQ(Cp437ToAscii(0xBA), '|');
  EXPECT_EQ(Cp437ToAscii(0xC9), '+');
  EXPECT_EQ(Cp437ToAscii(0xB1), '#');
  EXPECT_EQ(Cp437ToAscii(0x82), '?');
  EXPECT_EQ(Cp437ToAscii(0x07), '?');
  EXPECT_EQ(Cp437ToAscii('~'), '~');
}

}  // namespace
}  // namespace tq780::console
