// Limits of a key slot and the copies of it that the displays and senders are given: a
// count read from a file may stand above what the code and name lists hold.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "console/console.h"

namespace tq780::console {

inline constexpr int kStringMax = 64;  // codes in a finished key-code string
inline constexpr int kCodeRoom = 70;   // code entries of a slot
inline constexpr int kNameRoom = 30;   // stroke names of a slot

// The code count within 0..64.
inline int UsableCount(const KeySlot& slot) {
  return std::clamp<int>(slot.codes[0], 0, kStringMax);
}

// The stroke count as the slot keeps it: a blank and the digits (" 3").
inline void SetStrokeCount(KeySlot& slot, int count) {
  slot.names[0] = " " + std::to_string(count);
}

// The code list with its count cut to 64.
inline std::array<std::int16_t, 71> ShownCodes(const KeySlot& slot) {
  auto codes = slot.codes;
  codes[0] = static_cast<std::int16_t>(UsableCount(slot));
  return codes;
}

// The name list with its count cut to the 30 names it holds.
inline std::array<std::string, 31> ShownNames(const KeySlot& slot) {
  auto names = slot.names;
  names[0] = " " + std::to_string(std::clamp(slot.strokeCount(), 0, kNameRoom));
  return names;
}

}  // namespace tq780::console
