// The national keyboard types and the COD file of each one's character table.
#pragma once

#include <string>
#include <vector>

#include "keyboard/cod_file.h"

namespace tq780::keyboard {

// The keyboard types by their menu answer 1..4 (U.S., German, French, Spanish).
inline constexpr int kKeyboardTypeChoices = 4;
inline constexpr int kUsChoice = 1;
inline constexpr const char* kUsCodFile = "TQ780-US.COD";
int KeyboardTypeNumber(int choice);
const char* KeyboardTypeFile(int choice);

// Reads the COD file of `choice` from folder `dir`, or, when `dir` is "", from the first of
// `folders` that has it. The reader's refusal as ReadCodFile gives it.
bool ReadKeyboardTypeTable(int choice, const std::string& dir,
                           const std::vector<std::string>& folders, CodTable* table,
                           std::string* status, std::string* problem = nullptr);

}  // namespace tq780::keyboard
