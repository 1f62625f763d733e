// Key capture: records the keystrokes typed on the keyboard after F11, up to F12, as the
// selected key's key-code string. Presses add the make bytes and a stroke name, releases
// the break bytes, from the sequence tables. The keystrokes are read from the keyboard
// controller's data register and the shift-status word, not from the key input, so every
// key but F11 and F12 can be recorded.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "console/keystroke_source.h"
#include "console/keystrokes.h"

namespace tq780::console {

inline constexpr int kNoKey = -1;
inline constexpr int kRowF11 = 0x78;
inline constexpr int kRowF12 = 0x07;

struct KeyEvent {
  enum Kind { kNone, kMake, kRelease } kind = kNone;
  int row = 0;  // sequence row
  bool operator==(const KeyEvent&) const = default;
};

// What the polls carry from one to the next.
struct PollState {
  int lastKey = kNoKey;        // row of the last press the controller watch recorded
  std::uint16_t oldShift = 0;  // shift-status word of the previous poll
};

// The extended shift-status word, masked to the bits capture watches (0xFF03).
std::uint16_t ReadShiftState(KeystrokeSource& source);

// One poll of the controller's data register and of the shift state. A release is seen
// when the register shows no make (a byte of 0x80 or more, or one still waiting) through
// four reads, and belongs to the last key recorded; a held key's repeats record nothing.
KeyEvent PollKeyEvent(const Tables& tables, KeystrokeSource& source, PollState& state);

// Records the string of the key in `slot` until F12; returns with the screen cleared.
void CaptureKeyCodes(Console& c, KeySlot& slot, const Tables& tables, KeystrokeSource& source);
// The same from the screens' keystroke source (the link's controller port when unset).
void CaptureKeyCodes(Console& c, KeySlot& slot, const Keystrokes& k);

}  // namespace tq780::console
