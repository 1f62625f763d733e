// The console utility's program-wide state: the tables built at start-up, the key map,
// the screen, the key input and the byte link. One Console lives for the whole run; every
// screen takes it by reference.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/key_input.h"
#include "console/keystroke_source.h"
#include "console/link_status.h"
#include "console/screen.h"
#include "keyboard/session.h"
#include "layout/key_slot.h"
#include "layout/scan_names.h"
#include "protocol/byte_link.h"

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

// The key map's slots and the scan-code name table are the layout's.
using layout::KeySlot;
using layout::NameRow;
using layout::NameTable;

struct Tables {
  std::array<std::array<std::int16_t, 6>, 141> make{};  // rows 0..140, entries 0..5
  std::array<std::array<std::int16_t, 8>, 141> brk{};   // rows 0..140, entries 0..7
  std::array<std::int16_t, 201> set1{};                 // set-1 make code -> sequence row
  std::array<std::int16_t, 21> modifier{};              // shift-status bit -> sequence row
};

// A running display of the key capture: used width of the current line, the current line
// (0 or 1) and the current screen row.
struct RunningDisplay {
  int width = 0;
  int line = 0;
  int row = 0;
};

struct Console {
  // The scan-code name table is built here, so every lookup finds it.
  Console(ControllerPort& port, KeyInput& input);

  Screen screen;
  LinkStatus linkStatus{screen};  // draws the link's attempts on the screen
  ByteLink link;
  keyboard::Session session{link};
  KeyInput& keys;
  std::string typeAhead;  // rest of a two-character key taken one character at a time
  // Where key capture and the key press test read the keyboard; unset, they read the link's
  // controller port without a shift-status word.
  KeystrokeSource* keystrokes = nullptr;
  Tables tables;
  std::array<KeySlot, 129> keyMap;            // key number n uses slot n (1..84)
  std::array<std::int16_t, 301> charTable{};  // console copy of a keyboard type's table
  int keyboardType = 0;
  bool layoutFormMissing = false;        // the last layout screen drawn found no usable form
  std::array<int, 128> positionCodes{};  // test screen and manufacture run
  std::array<int, 84> pressCounts{};
  int selected = 0;  // selected key as a position index 0..83
  int previous = 0;
  NameTable nameTable;
  // Where the read-only data files are looked for, first match wins (keyboard/data_files.h).
  std::vector<std::string> dataFolders{"."};
  RunningDisplay codeDisplay;  // rows 19 and 20
  RunningDisplay nameDisplay;  // rows 22 and 23
};

}  // namespace tq780::console
