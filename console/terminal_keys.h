// What the terminal reports for a key (an ncurses key code or a character), turned into the
// console's key input: F1..F10 171..180, F11 181, F12 182, other keys without a character 0
// and the PC's extended code, Enter 13, Backspace 8.
#pragma once

#include <optional>
#include <string>

namespace tq780::console {

// For an ncurses key code (KEY_UP, KEY_F(1), ...); nothing for keys the console has no
// code for.
std::optional<std::string> ConsoleKeyForCode(int code);

// For a character typed. Nothing for NUL (it would read as the start of an extended key)
// and for characters outside ASCII, whose codes 128..255 would read as function keys.
std::optional<std::string> ConsoleKeyForChar(unsigned ch);

}  // namespace tq780::console
