// The main menu: drawn anew before every choice, until "5" ends the program.
#include "console/key_reader.h"
#include "console/screens.h"

namespace tq780::console {
namespace {

void DrawMainMenu(Screen& s) {
  // A screen may come back in other colours or with a narrowed text window.
  s.Normal();
  s.ResetWindow();
  s.Clear();
  s.WriteLineAt(4, 20, "  TQ780-02 SERIES 84-KEY P.O.S. KEYBOARD");
  s.WriteLineAt(5, 20, "       STRING PROGRAMMING SOFTWARE");
  s.WriteLineAt(6, 20, "        VERSION 1.3  ZELTRONA INC.");
  s.WriteLineAt(10, 23, "[1]  PROGRAMMING KEY-CODE");
  s.WriteLineAt(12, 23, "[2]  P.O.S. KEYBOARD CONFIGURATION ");
  s.WriteLineAt(14, 23, "[3]  MAGNETIC STRIPE READER CONFIGURATION");
  s.WriteLineAt(16, 23, "[4]  TEST TQ780");
  s.WriteLineAt(18, 23, "[5]  QUIT");
  s.Locate(1, 1);
  s.ShowCursor(false);
}

}  // namespace

void RunMainMenu(Console& c, Screens& screens) {
  Screen& s = c.screen;
  for (;;) {
    DrawMainMenu(s);
    // One character at a time: a key that gives two (0 and an extended code) is two choices.
    switch (c.keys.ReadChar()) {
      case '1':
        s.Clear();
        RunKeyCodeEditor(c, screens.editor, screens.keystrokes);
        break;
      case '2':
        RunKeyConfiguration(c);
        break;
      case '3':
        RunMsrConfiguration(c);
        break;
      case '4':
        RunTestScreen(c, screens.positionCodes, screens.keystrokes);
        break;
      case '5':
        s.Clear();
        s.ShowCursor(false);
        s.WriteLineAt(1, 1, "EXIT TQ780 PROGRAM ENVIRONMENT.");
        s.Present();
        return;
      default:
        s.Beep();
        break;
    }
  }
}

}  // namespace tq780::console
