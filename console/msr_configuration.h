// Main menu "3": the card reader's options and the keyboard type with its character table.
#pragma once

#include <string>

#include "console/console.h"

namespace tq780::console {

// The COD file of each keyboard type, looked for in the working directory.
inline constexpr const char* kUsCodFile = "TQ780-US.COD";

// Asks for the keyboard type (1..4), reads its COD file into the character table and sets
// the keyboard type number, then writes "OPEN <file> LOAD TO TQ780" at row 21, column 20.
// A file that is missing, unreadable or short changes nothing: returns false with
// `status` set to a 21-character text naming the file, for row 25, column 60, and
// `problem`, when given, to what is wrong with it (the item found bad).
bool SelectKeyboardType(Console& c, std::string* status, std::string* problem = nullptr);

// The same for the U.S. table without asking and without writing on the screen.
bool LoadUsCharacterTable(Console& c, std::string* status);

}  // namespace tq780::console
