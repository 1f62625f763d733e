// How the screens that record the keyboard's own keystrokes (key capture, the key press test)
// read them: where they come from, and the tables start-up builds to turn a set-1 code or a
// shift-status bit into a sequence row, and a row into its make and break bytes.
#pragma once

#include <array>
#include <cstdint>

#include "console/keystroke_source.h"

namespace tq780::console {

struct Tables {
  std::array<std::array<std::int16_t, 6>, 141> make{};  // rows 0..140, entries 0..5
  std::array<std::array<std::int16_t, 8>, 141> brk{};   // rows 0..140, entries 0..7
  std::array<std::int16_t, 201> set1{};                 // set-1 make code -> sequence row
  std::array<std::int16_t, 21> modifier{};              // shift-status bit -> sequence row
};

struct Keystrokes {
  // Unset, the link's controller port is read, without a shift-status word.
  KeystrokeSource* source = nullptr;
  Tables tables;
};

}  // namespace tq780::console
