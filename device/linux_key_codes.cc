/*
 * Turns Linux input key codes into set-1 codes through a table built at compile time. The table
 * starts as an identity map over the low codes, then the list of exceptions is laid over it.
 * Lookups only read it, so no set-up call is needed.
 */
#include "device/linux_key_codes.h"

#include <linux/input-event-codes.h>

#include <array>

namespace tq780 {
namespace {

constexpr unsigned kTableSize = 256;

struct Entry {
  // Used directly as an index, so it must stay below kTableSize.
  unsigned linux_key;
  uint8_t scan;
  bool extended;
};

// Keys whose Linux code differs from their set-1 code; codes 1..83 are the set-1 codes themselves,
// apart from Num Lock, which Windows and this table report as the extended 45 (plain 45 is Pause).
constexpr Entry kOtherKeys[] = {
    {KEY_NUMLOCK, 0x45, true},
    {KEY_102ND, 0x56, false},
    {KEY_F11, 0x57, false},
    {KEY_F12, 0x58, false},
    {KEY_RO, 0x73, false},
    {KEY_HENKAN, 0x79, false},
    {KEY_KATAKANAHIRAGANA, 0x70, false},
    {KEY_MUHENKAN, 0x7B, false},
    {KEY_KPENTER, 0x1C, true},
    {KEY_RIGHTCTRL, 0x1D, true},
    {KEY_KPSLASH, 0x35, true},
    {KEY_SYSRQ, 0x37, true},  // Print Screen
    {KEY_RIGHTALT, 0x38, true},
    {KEY_HOME, 0x47, true},
    {KEY_UP, 0x48, true},
    {KEY_PAGEUP, 0x49, true},
    {KEY_LEFT, 0x4B, true},
    {KEY_RIGHT, 0x4D, true},
    {KEY_END, 0x4F, true},
    {KEY_DOWN, 0x50, true},
    {KEY_PAGEDOWN, 0x51, true},
    {KEY_INSERT, 0x52, true},
    {KEY_DELETE, 0x53, true},
    {KEY_MUTE, 0x20, true},
    {KEY_VOLUMEDOWN, 0x2E, true},
    {KEY_VOLUMEUP, 0x30, true},
    {KEY_POWER, 0x5E, true},
    {KEY_KPEQUAL, 0x59, false},
    {KEY_PAUSE, 0x45, false},
    {KEY_KPCOMMA, 0x7E, false},
    {KEY_YEN, 0x7D, false},
    {KEY_LEFTMETA, 0x5B, true},
    {KEY_RIGHTMETA, 0x5C, true},
    {KEY_COMPOSE, 0x5D, true},  // Menu
    {KEY_STOP, 0x68, true},
    {KEY_CALC, 0x21, true},
    {KEY_SLEEP, 0x5F, true},
    {KEY_WAKEUP, 0x63, true},
    {KEY_MAIL, 0x6C, true},
    {KEY_BOOKMARKS, 0x66, true},
    {KEY_COMPUTER, 0x6B, true},
    {KEY_BACK, 0x6A, true},
    {KEY_FORWARD, 0x69, true},
    {KEY_NEXTSONG, 0x19, true},
    {KEY_PLAYPAUSE, 0x22, true},
    {KEY_PREVIOUSSONG, 0x10, true},
    {KEY_STOPCD, 0x24, true},
    {KEY_HOMEPAGE, 0x32, true},
    {KEY_REFRESH, 0x67, true},
    {KEY_SEARCH, 0x65, true},
    {KEY_MEDIA, 0x6D, true},
};

constexpr std::array<Set1Key, kTableSize> BuildTable() {
  std::array<Set1Key, kTableSize> table{};
  for (unsigned code = KEY_ESC; code <= KEY_KPDOT; ++code) {
    table[code] = {static_cast<uint8_t>(code), false};
  }
  // Must follow the identity loop: Num Lock is code 69 (0x45), which the loop fills as plain 0x45
  // and the list then makes extended. In the other order it would share plain 0x45 with Pause.
  for (const Entry& e : kOtherKeys) table[e.linux_key] = {e.scan, e.extended};
  return table;
}

constexpr std::array<Set1Key, kTableSize> kTable = BuildTable();

}  // namespace

// Takes the bare Linux code, so a caller with an X11 native scan code removes kXkbKeycodeOffset
// first: 111 - 8 = 103 is Up, giving {0x48, true}.
Set1Key Set1FromLinuxKey(unsigned linux_key_code) {
  return linux_key_code < kTableSize ? kTable[linux_key_code] : Set1Key{};
}

}  // namespace tq780
