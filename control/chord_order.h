#pragma once

#include <cstdint>
#include <vector>

#include "control/keystroke.h"

namespace tq780 {

// Keeps a chord's key inside its modifier. A key's codes are written at its release, so a
// chord whose modifier is let go first (Shift up before A up, as xdotool and fast fingers
// send it) would record the modifier tapped before the key. The character typed was the
// shifted one: a modifier's release first releases every other key still down, and that
// key's own release later is dropped.
class ChordOrder {
 public:
  // One keystroke: the keystrokes to hand on now, in order.
  std::vector<Keystroke> Take(const Keystroke& stroke);

 private:
  std::vector<Keystroke> down_;           // presses of keys other than modifiers, in order
  std::vector<uint16_t> released_early_;  // keys released with a modifier, still held
};

}  // namespace tq780
