// What the link has to tell the operator in the middle of a program's work (a port that a
// killed program left on serio_raw, a repeat rate that could not be kept): on standard error,
// and also where the program shows it itself (the console, whose screen hides standard error).
#pragma once

#include <string>

// Defined by a program that shows notes itself, which then gets each one as well. It is looked
// up weakly, so that the libraries linked from the same parts as the programs keep no state
// of their own for it.
extern "C" void tq780_show_note(const char* note);

namespace tq780 {

// "PROGRAM: note" on standard error, and the note to the program's tq780_show_note.
void TellOperator(const std::string& note);

}  // namespace tq780
