// One key of the console's key map as the console edits it: its codes and stroke names.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tq780::layout {

// Entry 0 is the code count, entries 1..70 the codes.
struct KeySlot {
  std::array<std::int16_t, 71> codes{};
  // Element 0: the stroke count as text ("" counts 0); elements 1..30 the stroke names.
  std::array<std::string, 31> names;

  int count() const { return codes[0]; }
  int strokeCount() const;  // element 0 read as a number, "" as 0
};

using KeyMap = std::array<KeySlot, 129>;  // key number n uses slot n (1..84)

}  // namespace tq780::layout
