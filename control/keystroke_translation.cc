#include "control/keystroke_translation.h"

#include <initializer_list>

#include "control/keystroke.h"
#include "control/scan_translation.h"

namespace tq780 {
namespace {

constexpr uint32_t kNumLock = 0x145;  // 0x45 with the extended flag; 0x45 alone is Pause
constexpr uint32_t kPause = 0x45;

bool IsModifier(uint32_t x) { return x == 0x1D || x == 0x2A || x == 0x36 || x == 0x38; }
bool IsWindowsKey(uint32_t x) { return x == 0x5B || x == 0x5C || x == 0x5D; }

void Add(KeystrokeOutput& out, std::initializer_list<uint32_t> bytes) {
  for (uint32_t b : bytes) out.AddKeyCode(static_cast<int>(b));
}

}  // namespace

void TranslateKeystroke(KeystrokeOutput& out, int virtual_key, int /*repeat_count*/,
                        uint32_t flags) {
  // The first lookup keeps the extended flag, so only Num Lock is found with it; every other
  // extended key is found by its scan code alone and gets its E0 prefixes from the flag.
  uint32_t x = flags & 0x1FF;
  uint32_t c = LookUpScanCode(x);
  if (c == 0) {
    x = flags & kScanCodeMask;
    c = LookUpScanCode(x);
  }
  if (x == 0 || c == 0) return;
  const bool e = (flags & kExtendedKey) != 0;

  switch (flags & (kWasDown | kReleasing)) {
    case 0:  // fresh press
      out.OnVirtualKey(virtual_key & 0xFFFF);
      if (IsModifier(x)) {
        if (e) Add(out, {0xE0});
        Add(out, {c});
        if (e) Add(out, {0xE0});  // the prefix of the break written at release
      } else if (x == kPause) {
        Add(out, {0xE1, 0x14, c, 0xE1, 0xF0, 0x14, 0xF0, c});
      } else if (IsWindowsKey(x)) {
        Add(out, {0xE0, c, 0xE0, 0xF0, c});
      }
      break;
    case kWasDown | kReleasing:  // release
      if (IsModifier(x)) {
        Add(out, {0xF0, c});
      } else if (x != kPause && !IsWindowsKey(x)) {
        const bool prefix = e && x != kNumLock;
        if (prefix) Add(out, {0xE0});
        Add(out, {c});
        if (prefix) Add(out, {0xE0});
        Add(out, {0xF0, c});
      }
      break;
    default:  // typematic repeat, or a release of a key that was up
      break;
  }
}

}  // namespace tq780
