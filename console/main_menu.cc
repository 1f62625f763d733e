// The main menu: drawn anew before every choice, until "5" ends the program.
#include "console/read_char.h"
#include "console/screens.h"

namespace tq780::console {
namespace {

void DrawMainMenu(Screen& s) {
  // A screen may come back in other colours or with a narrowed text window.
  s.Normal();
  s.ResetWindow();
  s.Clear();
  s.Locate(4, 20);
  s.WriteLine("  TQ780-02 SERIES 84-KEY P.O.S. KEYBOARD");
  s.Locate(5, 20);
  s.WriteLine("       STRING PROGRAMMING SOFTWARE");
  s.Locate(6, 20);
  s.WriteLine("        VERSION 1.3  ZELTRONA INC.");
  s.Locate(10, 23);
  s.WriteLine("[1]  PROGRAMMING KEY-CODE");
  s.Locate(12, 23);
  s.WriteLine("[2]  P.O.S. KEYBOARD CONFIGURATION ");
  s.Locate(14, 23);
  s.WriteLine("[3]  MAGNETIC STRIPE READER CONFIGURATION");
  s.Locate(16, 23);
  s.WriteLine("[4]  TEST TQ780");
  s.Locate(18, 23);
  s.WriteLine("[5]  QUIT");
  s.Locate(1, 1);
  s.ShowCursor(false);
}

}  // namespace

void RunMainMenu(Console& c) {
  Screen& s = c.screen;
  for (;;) {
    DrawMainMenu(s);
    // One character at a time: a key that gives two (0 and an extended code) is two choices.
    switch (ReadChar(c)) {
      case '1':
        s.Clear();
        RunKeyCodeEditor(c);
        break;
      case '2':
        RunKeyConfiguration(c);
        break;
      case '3':
        RunMsrConfiguration(c);
        break;
      case '4':
        RunTestScreen(c);
        break;
      case '5':
        s.Clear();
        s.ShowCursor(false);
        s.Locate(1, 1);
        s.WriteLine("EXIT TQ780 PROGRAM ENVIRONMENT.");
        s.Present();
        return;
      default:
        s.Beep();
        break;
    }
  }
}

}  // namespace tq780::console
