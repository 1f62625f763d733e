/*
 * Checks the key table through its public lookup from three sides: chosen keys against written-out
 * codes, codes that must give nothing, and a sweep of the whole table for duplicates. The tests
 * share no state. Expectations are non-fatal, so a wrong key does not hide the ones after it.
 */
#include "device/linux_key_codes.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <map>
#include <utility>

namespace tq780 {
namespace {

struct Row {
  const char* name;
  unsigned linux_key;
  Set1Key want;
};

TEST(Set1FromLinuxKey, ExtendedKeys) {
  const Row rows[] = {
      {"Right Ctrl", KEY_RIGHTCTRL, {0x1D, true}},
      {"Right Alt", KEY_RIGHTALT, {0x38, true}},
      {"Up", KEY_UP, {0x48, true}},
      {"Down", KEY_DOWN, {0x50, true}},
      {"Left", KEY_LEFT, {0x4B, true}},
      {"Right", KEY_RIGHT, {0x4D, true}},
      {"Insert", KEY_INSERT, {0x52, true}},
      {"Delete", KEY_DELETE, {0x53, true}},
      {"Home", KEY_HOME, {0x47, true}},
      {"End", KEY_END, {0x4F, true}},
      {"Page Up", KEY_PAGEUP, {0x49, true}},
      {"Page Down", KEY_PAGEDOWN, {0x51, true}},
      {"Keypad Enter", KEY_KPENTER, {0x1C, true}},
      {"Keypad /", KEY_KPSLASH, {0x35, true}},
      {"Left Windows", KEY_LEFTMETA, {0x5B, true}},
      {"Right Windows", KEY_RIGHTMETA, {0x5C, true}},
      {"Menu", KEY_COMPOSE, {0x5D, true}},
      {"Print Screen", KEY_SYSRQ, {0x37, true}},
      {"Num Lock", KEY_NUMLOCK, {0x45, true}},
  };
  for (const Row& r : rows) EXPECT_EQ(Set1FromLinuxKey(r.linux_key), r.want) << r.name;
}

TEST(Set1FromLinuxKey, PlainKeys) {
  const Row rows[] = {
      {"Esc", KEY_ESC, {0x01, false}},
      {"A", KEY_A, {0x1E, false}},
      {"Left Ctrl", KEY_LEFTCTRL, {0x1D, false}},
      {"Left Shift", KEY_LEFTSHIFT, {0x2A, false}},
      {"Right Shift", KEY_RIGHTSHIFT, {0x36, false}},
      {"Left Alt", KEY_LEFTALT, {0x38, false}},
      {"Keypad *", KEY_KPASTERISK, {0x37, false}},
      {"Keypad 8", KEY_KP8, {0x48, false}},
      {"Keypad .", KEY_KPDOT, {0x53, false}},
      {"Enter", KEY_ENTER, {0x1C, false}},
      {"102nd key", KEY_102ND, {0x56, false}},
      {"F11", KEY_F11, {0x57, false}},
      {"F12", KEY_F12, {0x58, false}},
      {"Pause", KEY_PAUSE, {0x45, false}},
      {"Scroll Lock", KEY_SCROLLLOCK, {0x46, false}},
      {"Japanese Ro", KEY_RO, {0x73, false}},
      {"Japanese Yen", KEY_YEN, {0x7D, false}},
  };
  for (const Row& r : rows) EXPECT_EQ(Set1FromLinuxKey(r.linux_key), r.want) << r.name;
}

TEST(Set1FromLinuxKey, UnknownCodesHaveNoScanCode) {
  // Zero lies just below the identity range and 84 just above it, KEY_MACRO is a gap inside the
  // table, 255 is its last slot, and 256 and 100000 are past the end. The list needs one element
  // type, hence the u suffixes and unsigned{}.
  for (unsigned code : {0u, 84u, unsigned{KEY_MACRO}, 255u, 256u, 100000u}) {
    EXPECT_EQ(Set1FromLinuxKey(code), Set1Key{}) << code;
  }
}

TEST(Set1FromLinuxKey, NoTwoKeysShareACode) {
  std::map<std::pair<int, bool>, unsigned> owner;
  for (unsigned code = 0; code < 256; ++code) {
    const Set1Key k = Set1FromLinuxKey(code);
    // Empty slots read {0, false} and would otherwise clash with each other.
    if (k.scan == 0) continue;
    // The flag is part of the key, so keypad 8 {0x48, false} and Up {0x48, true} do not clash. A
    // failed emplace keeps the first entry, so it->second names the earlier key.
    auto [it, fresh] = owner.emplace(std::pair{int{k.scan}, k.extended}, code);
    EXPECT_TRUE(fresh) << "keys " << it->second << " and " << code;
  }
}

}  // namespace
}  // namespace tq780
