// The console's screens, each reached from the main menu and returning to it, and what they
// keep from one visit to the next beside the console they all share.
#pragma once

#include "console/console.h"
#include "console/editor.h"
#include "console/keystrokes.h"
#include "keyboard/position_code_file.h"

namespace tq780::console {

struct Screens {
  Keystrokes keystrokes;                    // key capture in "1", the key press test in "4"
  Editor editor;                            // "1"
  keyboard::PositionCodes positionCodes{};  // "4": the key press test and the manufacture run
};

void RunMainMenu(Console& c, Screens& screens);  // until "5"; returns to end the program
void RunKeyCodeEditor(Console& c, Editor& e, const Keystrokes& k);                    // "1"
void RunKeyConfiguration(Console& c);                                                 // "2"
void RunMsrConfiguration(Console& c);                                                 // "3"
void RunTestScreen(Console& c, keyboard::PositionCodes& codes, const Keystrokes& k);  // "4"

}  // namespace tq780::console
