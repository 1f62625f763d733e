// Main menu "4": the test screen with the keyboard input test and the keyboard reset, and
// the two choices the menu does not show, "K" (key press test) and "M" (manufacture run).
// RunTestScreen itself is declared with the other screens.
#pragma once

#include <string_view>

#include "console/console.h"
#include "keyboard/position_code_file.h"

namespace tq780::console {

// Writes every key as it comes until Esc, which is written too.
void RunKeyboardInputTest(Console& c);

// Sends the reset command and shows "STATUS : RESET OK " or "STATUS : RESET FAIL".
void RunKeyboardReset(Console& c);

// The screen for a TQ780.KEY that holds no position codes: why, what was not done
// (`notDone`), and a wait for a key.
void ShowPositionFileRefused(Console& c, const keyboard::PositionFileRead& read,
                             std::string_view notDone);

// A keyboard port that could not be borrowed: its reason at `row`, `col`, cut to the row.
void ShowPortError(Console& c, int row, int col, std::string_view error);

}  // namespace tq780::console
