#pragma once

#include <cstdint>

namespace tq780 {

// Bits of the keystroke flags word, laid out as a Windows keyboard message carries them in the
// high half of its parameter.
inline constexpr uint16_t kScanCodeMask = 0x00FF;  // set-1 make code
inline constexpr uint16_t kExtendedKey = 0x0100;   // E0-prefixed key
inline constexpr uint16_t kAltHeld = 0x2000;       // context code
inline constexpr uint16_t kWasDown = 0x4000;       // previous key state
inline constexpr uint16_t kReleasing = 0x8000;     // transition state

// One keystroke as the keyboard hook hands it on.
struct Keystroke {
  int virtual_key = 0;  // Windows virtual-key code, 0 when the key has none
  uint16_t repeat = 1;  // repeat count, carried but not used by the translation
  uint16_t flags = 0;   // keystroke flags word
};

enum class KeyTransition { kPress, kRepeat, kRelease };

// The state bits of a transition: press 0, typematic repeat kWasDown, release both.
constexpr uint16_t TransitionBits(KeyTransition t) {
  switch (t) {
    case KeyTransition::kPress:
      return 0;
    case KeyTransition::kRepeat:
      return kWasDown;
    case KeyTransition::kRelease:
      return kWasDown | kReleasing;
  }
  return 0;
}

}  // namespace tq780
