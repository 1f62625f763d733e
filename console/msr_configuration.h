// Main menu "3": the card reader's options and the keyboard type with its character table.
#pragma once

#include <functional>
#include <string>

#include "console/cod_file.h"
#include "console/console.h"

namespace tq780::console {

// The COD file of each keyboard type, looked for in the console's data folders.
inline constexpr const char* kUsCodFile = "TQ780-US.COD";

// A keyboard type's number and the character table its COD file gives.
struct KeyboardType {
  int number = 0;
  CodTable characters{};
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

// The keyboard types by their menu answer 1..4 (U.S., German, French, Spanish).
inline constexpr int kKeyboardTypeChoices = 4;
const char* KeyboardTypeFile(int choice);

// Reads the COD file of menu answer `choice` from folder `dir` ("" is the data folders)
// into `type`; the same refusal as SelectKeyboardType when the file cannot be used.
bool LoadCharacterTable(const Console& c, int choice, const std::string& dir, KeyboardType* type,
                        std::string* status, std::string* problem = nullptr);

struct TypeTransfer {
  bool portOpened = true;  // false: the port could not be borrowed, nothing was sent
  std::string portError;
  bool typeRefused = false;  // a byte of the keyboard type packet was never acknowledged
  int failedCharacter = -1;  // the frame after which the transfer stopped, -1 when none
  bool ok() const { return portOpened && failedCharacter < 0; }
};

// The keyboard type packet and the 128 character pair frames as one transfer, without the
// screen; stops after the first frame after anything failed. `beforeFrame` and `afterFrame`
// run around each frame with its character. Leaves the link-fail flag as the transfer set it.
TypeTransfer TransferKeyboardType(Console& c, const KeyboardType& type,
                                  const std::function<void(int)>& beforeFrame = {},
                                  const std::function<void(int)>& afterFrame = {});

}  // namespace tq780::console
