#pragma once

#include <cstdint>

namespace tq780 {

// The set-1 make code of a key and the extended flag (its E0 prefix), as a PC keyboard reports it.
struct Set1Key {
  uint8_t scan = 0;  // 0: the key has no set-1 code here
  bool extended = false;

  friend bool operator==(const Set1Key&, const Set1Key&) = default;
};

// The set-1 code of a Linux input key code (KEY_*), for every key of a 101/102/104/105-key PC
// keyboard, the Japanese and Brazilian extra keys and the usual media and power keys.
// Unknown codes give {0, false}.
Set1Key Set1FromLinuxKey(unsigned linux_key_code);

// X11 and Wayland report the Linux key code plus 8 as the native scan code of a key event.
inline constexpr unsigned kXkbKeycodeOffset = 8;

}  // namespace tq780
