#include "keyboard/set2_from_set1.h"

#include <gtest/gtest.h>

namespace tq780::keyboard {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Set2FromSet1, BreaksBecomeF0AndPrefixesPass) {
  // A: 1E 9E is 1C F0 1C; Shift+A; right Ctrl (E0 1D, E0 9D) is E0 14, E0 F0 14.
  EXPECT_EQ(Set2FromSet1({0x1E, 0x9E}), (Bytes{0x1C, 0xF0, 0x1C}));
  EXPECT_EQ(Set2FromSet1({0x2A, 0x1E, 0x9E, 0xAA}), (Bytes{0x12, 0x1C, 0xF0, 0x1C, 0xF0, 0x12}));
  EXPECT_EQ(Set2FromSet1({0xE0, 0x1D, 0xE0, 0x9D}), (Bytes{0xE0, 0x14, 0xE0, 0xF0, 0x14}));
  EXPECT_EQ(Set2FromSet1({0x7F}), (Bytes{0x7F}));  // no key of the table: as it came
}

}  // namespace
}  // namespace tq780::keyboard
