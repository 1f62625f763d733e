// Main menu "3": the card reader's options and the keyboard type with its character table.
#pragma once

#include <functional>
#include <string>

#include "console/console.h"
#include "keyboard/cod_file.h"
#include "keyboard/keyboard_types.h"
#include "keyboard/operations.h"

namespace tq780::console {

// A keyboard type's number and the character table its COD file gives.
struct KeyboardType {
  int number = 0;
  keyboard::CodTable characters{};
};

// Asks for the keyboard type (1..4), reads its COD file into `type`, then writes
// "OPEN <file> LOAD TO TQ780" at row 21, column 20. A file that is missing, unreadable or
// short leaves `type` as it was: returns false with `status` set to a 21-character text
// naming the file, for row 25, column 60, and `problem`, when given, to what is wrong with it
// (the item found bad).
bool SelectKeyboardType(Console& c, KeyboardType* type, std::string* status,
                        std::string* problem = nullptr);

// The same for the U.S. table without asking and without writing on the screen.
bool LoadUsCharacterTable(const Console& c, KeyboardType* type, std::string* status);

// Reads the COD file of menu answer `choice` from folder `dir` ("" is the data folders)
// into `type`; the same refusal as SelectKeyboardType when the file cannot be used.
bool LoadCharacterTable(const Console& c, int choice, const std::string& dir, KeyboardType* type,
                        std::string* status, std::string* problem = nullptr);

}  // namespace tq780::console
