// The console utility's program-wide state: the tables built at start-up, the key map,
// the screen, the key input and the byte link. One Console lives for the whole run; every
// screen takes it by reference.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "console/key_input.h"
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

struct Tables {
  std::array<std::array<std::int16_t, 6>, 141> make{};  // rows 0..140, entries 0..5
  std::array<std::array<std::int16_t, 8>, 141> brk{};   // rows 0..140, entries 0..7
  std::array<std::int16_t, 201> set1{};                 // set-1 make code -> sequence row
  std::array<std::int16_t, 21> modifier{};              // shift-status bit -> sequence row
};

struct Console {
  Console(ControllerPort& port, KeyInput& input) : link(port, screen), keys(input) {}

  Screen screen;
  ByteLink link;
  KeyInput& keys;
  std::string typeAhead;  // rest of a two-character key taken one character at a time
  Tables tables;
  std::array<KeySlot, 129> keyMap;            // key number n uses slot n (1..84)
  std::array<std::int16_t, 301> charTable{};  // console copy of a keyboard type's table
  int keyboardType = 0;
  std::array<int, 128> positionCodes{};  // test screen and manufacture run
  std::array<int, 84> pressCounts{};
  int selected = 0;  // selected key as a position index 0..83
  int previous = 0;
};

}  // namespace tq780::console
