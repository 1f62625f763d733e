#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "control/keystroke.h"

namespace tq780 {

// Holds a key release back until it is known to be a release. On X11 a held key arrives as
// release and press pairs stamped with the same server time; Qt marks a pair as auto-repeat
// only when the press is already in its queue as it reads the release, so now and then a pair
// comes unmarked. A release followed by a press of the same key at the same time is taken as
// the typematic repeat it is; anything else hands the held release on first.
class ReleaseHoldback {
 public:
  // One keystroke of key `key` (its native scan code) stamped `time`: the keystrokes to hand
  // on now, in order.
  std::vector<Keystroke> Take(const Keystroke& stroke, uint32_t key, uint64_t time);
  // The held release, no longer held.
  std::optional<Keystroke> Release();
  bool Holding() const { return held_.has_value(); }

 private:
  struct Held {
    Keystroke stroke;
    uint32_t key;
    uint64_t time;
  };
  std::optional<Held> held_;
};

}  // namespace tq780
