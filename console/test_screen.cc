#include "console/test_screen.h"

#include <string>

#include "console/key_press_test.h"
#include "console/key_reader.h"
#include "console/manufacture.h"
#include "console/screens.h"
#include "console/setting_step.h"
#include "keyboard/operations.h"

namespace tq780::console {
namespace {

void DrawTestMenu(Screen& s) {
  s.Normal();
  s.ResetWindow();
  s.Clear();
  s.WriteLineAt(8, 20, "***** TEST SCREEN *****");
  s.WriteLineAt(10, 15, "[1]  TEST KEYBOARD INPUT ( TQ780's MSR, KEY, RS232 Etc.)");
  s.WriteLineAt(12, 15, "[2]  SELT TEST TQ780");
  s.WriteLineAt(14, 15, "[3]  BACK TO MAIN MENU");
}

}  // namespace

void RunKeyboardInputTest(Console& c) {
  Screen& s = c.screen;
  s.Clear();
  s.Locate(1, 1);
  s.ShowCursor(true);
  s.WriteLine("MSR & KEYBOARD TEST ( PRESS [ESC] KEY TO EXIT )");
  for (;;) {
    const std::string key = c.keys.NextKey();
    // Enter (and the carriage return after card data) starts a new line, as on a PC
    // console; every other character is shown as it is.
    if (key == "\r") {
      s.NewLine();
    } else {
      s.Write(key);
    }
    if (key == "\x1b") return;
  }
}

void RunKeyboardReset(Console& c) {
  Screen& s = c.screen;
  s.WriteLineAt(16, 50, "SEND RESET COMMAND TO KEYBOARD");
  const keyboard::Verdict v = keyboard::SendReset(c.session);
  if (v.result == keyboard::Result::kPortError) ShowPortError(c, 23, 1, v.portError);
  s.WriteAt(25, 60, v.ok() ? "STATUS : RESET OK " : "STATUS : RESET FAIL");
  PressAnyKey(c);
}

void ShowPositionFileRefused(Console& c, const keyboard::PositionFileRead& read,
                             std::string_view notDone) {
  Screen& s = c.screen;
  s.Normal();
  s.ResetWindow();
  s.Clear();
  s.Beep();
  s.WriteAt(10, 10, keyboard::DescribePositionFileError(keyboard::kPositionCodeFile, read));
  s.WriteAt(12, 10, notDone);
  s.WriteAt(14, 10, "IT MUST HOLD 84 OR MORE NUMBERS 0..255 AS TEXT, ONE PER LINE.");
  if (read.error == keyboard::PositionFileError::kNotNumbers) {
    // Most likely the editor's key map under the same name: what the operator can do.
    s.WriteAt(16, 10, "NEXT: COPY THIS KEY MAP TO ANOTHER NAME IF YOU NEED IT, THEN");
    s.WriteAt(17, 10, "PUT A POSITION-CODE FILE NAMED TQ780.KEY IN THE WORKING FOLDER,");
    s.WriteAt(18, 10, "OR REMOVE TQ780.KEY: M THEN CREATES ONE WITH NO KEY AT ANY PLACE.");
  }
  PressAnyKey(c);
}

void ShowPortError(Console& c, int row, int col, std::string_view error) {
  const auto room = static_cast<std::size_t>(Screen::kCols - col + 1);
  c.screen.WriteAt(row, col, error.substr(0, room));
}

void RunTestScreen(Console& c, keyboard::PositionCodes& codes, const Keystrokes& k) {
  for (;;) {
    DrawTestMenu(c.screen);
    // The whole key: the rest of an extended key must not reach the next menu.
    const std::string key = c.keys.NextKey();
    switch (key[0]) {
      case '1':
        RunKeyboardInputTest(c);
        break;
      case '2':
        RunKeyboardReset(c);
        break;
      case 'K':
        RunKeyPressTest(c, codes, k);
        break;
      case 'M':
        RunManufacture(c, codes);
        break;
      case '3':
        return;
      default:
        c.screen.Beep();
        return;
    }
  }
}

}  // namespace tq780::console
