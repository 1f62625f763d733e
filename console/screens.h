// The console's screens, each reached from the main menu and returning to it.
#pragma once

#include "console/console.h"

namespace tq780::console {

void RunMainMenu(Console& c);          // until "5"; returns to end the program
void RunKeyCodeEditor(Console& c);     // "1"
void RunKeyConfiguration(Console& c);  // "2"
void RunMsrConfiguration(Console& c);  // "3"
void RunTestScreen(Console& c);        // "4"

}  // namespace tq780::console
