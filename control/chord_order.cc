#include "control/chord_order.h"

#include <algorithm>

namespace tq780 {

namespace {

constexpr uint16_t kKeyBits = kScanCodeMask | kExtendedKey;

uint16_t KeyOf(const Keystroke& stroke) { return stroke.flags & kKeyBits; }

// Ctrl, Shift (left and right) and Alt, with or without their E0 prefix.
bool IsModifier(uint16_t key) {
  const uint16_t scan = key & kScanCodeMask;
  return scan == 0x1D || scan == 0x2A || scan == 0x36 || scan == 0x38;
}

template <typename List, typename Match>
bool RemoveFirst(List& list, Match match) {
  const auto found = std::find_if(list.begin(), list.end(), match);
  if (found == list.end()) return false;
  list.erase(found);
  return true;
}

}  // namespace

std::vector<Keystroke> ChordOrder::Take(const Keystroke& stroke) {
  const uint16_t key = KeyOf(stroke);
  const uint16_t state = stroke.flags & (kWasDown | kReleasing);
  const auto same = [key](const Keystroke& s) { return KeyOf(s) == key; };
  const auto same_key = [key](uint16_t k) { return k == key; };
  std::vector<Keystroke> out;
  if (IsModifier(key)) {
    if (state == (kWasDown | kReleasing)) {
      for (const Keystroke& press : down_) {
        Keystroke release = press;
        release.flags = static_cast<uint16_t>(press.flags | kWasDown | kReleasing);
        out.push_back(release);
        released_early_.push_back(KeyOf(press));
      }
      down_.clear();
    }
    out.push_back(stroke);
    return out;
  }
  if (state == 0) {
    // A fresh press: a key released with a modifier has been let go since.
    RemoveFirst(released_early_, same_key);
    RemoveFirst(down_, same);
    down_.push_back(stroke);
  } else if (state == (kWasDown | kReleasing)) {
    if (RemoveFirst(released_early_, same_key)) return out;  // already handed on
    RemoveFirst(down_, same);
  }
  out.push_back(stroke);
  return out;
}

}  // namespace tq780
