/*
 * Rewrites set-1 bytes one by one as set 2, looking each key up in kSet1Codes.
 */
#include "keyboard/set2_from_set1.h"

#include "keyboard/set1_codes.h"

namespace tq780::keyboard {
namespace {

int Set2Of(std::uint8_t set1) {
  for (const Set1Code& c : kSet1Codes) {
    if (c.set1 == set1) return c.set2;
  }
  return -1;
}

}  // namespace

std::vector<std::uint8_t> Set2FromSet1(const std::vector<std::uint8_t>& set1) {
  std::vector<std::uint8_t> set2;
  for (const std::uint8_t b : set1) {
    // Tested before the mask: both have bit 7 set and would otherwise be looked up as 0x60 and
    // 0x61.
    if (b == 0xE0 || b == 0xE1) {
      set2.push_back(b);
      continue;
    }
    const int code = Set2Of(b & 0x7F);
    if (code < 0) {
      set2.push_back(b);
      continue;
    }
    if (b & 0x80) set2.push_back(0xF0);
    set2.push_back(static_cast<std::uint8_t>(code));
  }
  return set2;
}

}  // namespace tq780::keyboard
