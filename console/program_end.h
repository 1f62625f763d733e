// Ending the console program from inside a screen, and the text it leaves behind.
#pragma once

#include <string>

#include "console/screen.h"

namespace tq780::console {

// Thrown by EndProgram and caught by the program's main, which gives the terminal back and
// leaves the last screen's text on it.
struct ProgramEnd {
  int status = 0;
};

// Ends the program, as a screen does after its own failure text ("LOAD ... FILE FAILURE.").
[[noreturn]] void EndProgram(int status);

// The screen's rows down to the last one that is not blank, each without its trailing
// blanks and with a line end; characters outside ASCII as their nearest ASCII look-alike.
// After the terminal is given back, this keeps the last message in view.
std::string LastScreenText(const Screen& screen);

}  // namespace tq780::console
