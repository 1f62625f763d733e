#include "control/chord_order.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "control/keystroke_translation.h"

namespace tq780 {
namespace {

// The set-2 bytes the translation writes, as hex text.
class Bytes : public KeystrokeOutput {
 public:
  void OnVirtualKey(int) override {}
  void AddKeyCode(int code) override {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", code);
    text += (text.empty() ? "" : " ") + std::string(hex);
  }
  std::string text;
};

struct Key {
  int vk;
  uint16_t scan;  // set-1, kExtendedKey for E0 keys
};
constexpr Key kShift{0x10, 0x2A}, kCtrl{0x11, 0x1D}, kRightAlt{0x12, 0x38 | kExtendedKey},
    kA{0x41, 0x1E}, kB{0x42, 0x30}, kZ{0x5A, 0x2C};

struct Event {
  Key key;
  KeyTransition transition;
};

std::string Recorded(const std::vector<Event>& events) {
  ChordOrder order;
  Bytes out;
  for (const Event& e : events) {
    const Keystroke stroke{e.key.vk, 1,
                           static_cast<uint16_t>(e.key.scan | TransitionBits(e.transition))};
    for (const Keystroke& s : order.Take(stroke))
      TranslateKeystroke(out, s.virtual_key, 1, s.flags);
  }
  return out.text;
}

constexpr auto kDown = KeyTransition::kPress;
constexpr auto kHeld = KeyTransition::kRepeat;
constexpr auto kUp = KeyTransition::kRelease;

TEST(ChordOrder, AChordEnclosesItsKeyWhateverIsLetGoFirst) {
  const struct {
    const char* what;
    std::vector<Event> events;
    const char* bytes;
  } cases[] = {
      {"Shift up last",
       {{kShift, kDown}, {kA, kDown}, {kA, kUp}, {kShift, kUp}},
       "12 1C F0 1C F0 12"},
      {"Shift up first",
       {{kShift, kDown}, {kA, kDown}, {kShift, kUp}, {kA, kUp}},
       "12 1C F0 1C F0 12"},
      {"Ctrl up first",
       {{kCtrl, kDown}, {kZ, kDown}, {kCtrl, kUp}, {kZ, kUp}},
       "14 1A F0 1A F0 14"},
      {"two keys under one Shift",
       {{kShift, kDown}, {kA, kDown}, {kB, kDown}, {kShift, kUp}, {kB, kUp}, {kA, kUp}},
       "12 1C F0 1C 32 F0 32 F0 12"},
      {"a held key repeating after its modifier went",
       {{kShift, kDown},
        {kA, kDown},
        {kShift, kUp},
        {kA, kHeld},
        {kA, kUp},
        {kA, kDown},
        {kA, kUp}},
       "12 1C F0 1C F0 12 1C F0 1C"},
      {"an extended modifier",
       {{kRightAlt, kDown}, {kA, kDown}, {kRightAlt, kUp}, {kA, kUp}},
       "E0 11 E0 1C F0 1C F0 11"},
      {"no chord", {{kA, kDown}, {kA, kUp}, {kShift, kDown}, {kShift, kUp}}, "1C F0 1C 12 F0 12"},
  };
  for (const auto& c : cases) EXPECT_EQ(Recorded(c.events), c.bytes) << c.what;
}

}  // namespace
}  // namespace tq780
