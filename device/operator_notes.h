// What the link has to tell the operator in the middle of a program's work (a port that a
// killed program left on serio_raw, a repeat rate that could not be kept): on standard error,
// and also where the program shows it itself (the console, whose screen hides standard error).
#pragma once

#include <functional>
#include <string>

namespace tq780 {

using NoteShower = std::function<void(const std::string& note)>;

// Where notes are shown besides standard error; an empty one shows them nowhere else.
void ShowNotesWith(NoteShower shower);

// "PROGRAM: note" on standard error, and the note to the shower.
void TellOperator(const std::string& note);

}  // namespace tq780
