/*
 * Maps one ncurses key code or typed character to the string the console reads as a key: a single
 * byte, or a zero byte followed by an extended code. The functions keep no state, so each result
 * depends on the argument alone, and input with no console equivalent gives nullopt rather than an
 * empty string.
 */
#include "console/terminal_keys.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace tq780::console {
namespace {

// The braced list of two chars keeps the leading zero byte, at which a C string would end.
std::string Ext(int code) { return std::string{'\0', static_cast<char>(code)}; }
std::string Single(int ch) { return std::string(1, static_cast<char>(ch)); }

}  // namespace

std::optional<std::string> ConsoleKeyForCode(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(10)) return Single(171 + (code - KEY_F(1)));
  if (code == KEY_F(11)) return Single(181);
  if (code == KEY_F(12)) return Single(182);
  // Terminals report Shift+F1..F12 as F13..F24 and Ctrl+F1..F12 as F25..F36.
  if (code >= KEY_F(13) && code <= KEY_F(22)) return Ext(84 + (code - KEY_F(13)));
  // The run for F1..F10 ends at 84 + 9 = 93; Shift+F11 and Shift+F12 lie outside it.
  if (code == KEY_F(23)) return Ext(135);
  if (code == KEY_F(24)) return Ext(136);
  if (code >= KEY_F(25) && code <= KEY_F(34)) return Ext(94 + (code - KEY_F(25)));
  if (code == KEY_F(35)) return Ext(137);
  if (code == KEY_F(36)) return Ext(138);
  switch (code) {
    case KEY_UP:
      return Ext(72);
    case KEY_DOWN:
      return Ext(80);
    case KEY_LEFT:
      return Ext(75);
    case KEY_RIGHT:
      return Ext(77);
    case KEY_HOME:
    case KEY_A1:
      return Ext(71);
    case KEY_END:
    case KEY_C1:
      return Ext(79);
    case KEY_PPAGE:
    case KEY_A3:
      return Ext(73);
    case KEY_NPAGE:
    case KEY_C3:
      return Ext(81);
    case KEY_B2:
      return Ext(76);
    case KEY_IC:
      return Ext(82);
    case KEY_DC:
      return Ext(83);
    case KEY_BTAB:
      return Ext(15);
    case KEY_ENTER:
      return Single(13);
    case KEY_BACKSPACE:
      return Single(8);
    default:
      return std::nullopt;
  }
}

std::optional<std::string> ConsoleKeyForChar(unsigned ch) {
  // This test and the next precede the range check: 10 and 127 are below 128 and would otherwise
  // pass through unchanged.
  if (ch == '\n') return Single(13);  // a terminal that sends LF for Enter
  if (ch == 127) return Single(8);    // the terminal's Backspace
  if (ch == 0 || ch >= 128) return std::nullopt;
  return Single(static_cast<int>(ch));
}

}  // namespace tq780::console
