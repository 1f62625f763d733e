// What every screen of the console utility shares, and the key slot of its key map. One
// Console lives for the whole run; every screen takes it by reference.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/key_input.h"
#include "console/key_reader.h"
#include "protocol/byte_link.h"
#include "protocol/screen.h"

namespace tq780::console {

// Function-key characters of the key input (F1..F10 are 171..180).
inline constexpr int kKeyF1 = 171;
inline constexpr int kKeyF11 = 181;
inline constexpr int kKeyF12 = 182;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEsc = 27;
// Extended codes that follow a 0.
inline constexpr int kExtUp = 72, kExtDown = 80, kExtLeft = 75, kExtRight = 77;
inline constexpr int kExtHome = 71, kExtEnd = 79, kExtPgUp = 73, kExtPgDn = 81;
inline constexpr int kExtIns = 82, kExtDel = 83;

// One key slot of the key map. Entry 0 is the code count, entries 1..70 the codes.
struct KeySlot {
  std::array<std::int16_t, 71> codes{};
  // Element 0: the stroke count as text ("" counts 0); elements 1..30 the stroke names.
  std::array<std::string, 31> names;

  int count() const { return codes[0]; }
  int strokeCount() const;  // element 0 read as a number, "" as 0
};

// One row of the scan-code name table: the key's code text ("76  F0  76  ") and its name.
struct NameRow {
  std::string code;
  std::string name;
};
using NameTable = std::array<NameRow, 90>;  // rows 1..89; row 0 is unused

// What every screen shares: the screen, the key input as the screens read it, the byte link
// to the keyboard, and where the data files are found.
struct Console {
  // The scan-code name table is built here, so every lookup finds it.
  Console(ControllerPort& port, KeyInput& input);

  Screen screen;
  ByteLink link;
  KeyReader keys;
  // Where the read-only data files are looked for, first match wins (console/data_files.h).
  std::vector<std::string> dataFolders{"."};
  NameTable nameTable;
};

}  // namespace tq780::console
