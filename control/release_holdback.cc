/*
 * Keeps at most one release waiting: the next keystroke either cancels it as half of a repeat or
 * pushes it out first, and with no next keystroke it waits until Release is called.
 */
#include "control/release_holdback.h"

namespace tq780 {

std::vector<Keystroke> ReleaseHoldback::Take(const Keystroke& stroke, uint32_t key, uint64_t time) {
  const bool release = (stroke.flags & kReleasing) != 0;
  std::vector<Keystroke> out;
  if (held_) {
    if (!release && held_->key == key && held_->time == time) {
      held_.reset();
      Keystroke repeat = stroke;
      repeat.flags |= kWasDown;
      out.push_back(repeat);
      return out;
    }
    out.push_back(held_->stroke);
    held_.reset();
  }
  if (release) {
    // After two releases in a row the first is in `out` and the second waits here.
    held_ = Held{stroke, key, time};
  } else {
    out.push_back(stroke);
  }
  return out;
}

std::optional<Keystroke> ReleaseHoldback::Release() {
  std::optional<Keystroke> stroke;
  if (held_) stroke = held_->stroke;
  held_.reset();
  return stroke;
}

}  // namespace tq780
