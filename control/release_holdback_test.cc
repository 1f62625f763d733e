/*
 * Feeds ReleaseHoldback hand-made keystrokes and compares what it hands on, written as short text
 * such as "A-B+". One test follows a single held key through press, repeat and final release; the
 * other runs a table of keystrokes that must not merge with a waiting release.
 */
#include "control/release_holdback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tq780 {
namespace {

constexpr uint32_t kA = 38, kB = 56;  // X11 key codes of A and B

// The X11 key code doubles as the virtual key, only so that Text can tell the two keys apart.
Keystroke Stroke(uint32_t key, KeyTransition t) {
  return Keystroke{static_cast<int>(key), 1, static_cast<uint16_t>(TransitionBits(t))};
}

// "A+" press, "A=" repeat, "A-" release.
std::string Text(const std::vector<Keystroke>& strokes) {
  std::string text;
  for (const Keystroke& s : strokes) {
    text += s.virtual_key == static_cast<int>(kA) ? "A" : "B";
    // The release bit is looked at first, so a release that also carries kWasDown still reads "-".
    text += (s.flags & kReleasing) ? "-" : (s.flags & kWasDown) ? "=" : "+";
  }
  return text;
}

TEST(ReleaseHoldback, UnmarkedPairOfAHeldKeyIsARepeat) {
  ReleaseHoldback h;
  EXPECT_EQ(Text(h.Take(Stroke(kA, KeyTransition::kPress), kA, 100)), "A+");
  EXPECT_EQ(Text(h.Take(Stroke(kA, KeyTransition::kRelease), kA, 600)), "");
  EXPECT_TRUE(h.Holding());
  // The press goes in unmarked and comes out as a repeat; its release is never seen.
  EXPECT_EQ(Text(h.Take(Stroke(kA, KeyTransition::kPress), kA, 600)), "A=");
  EXPECT_FALSE(h.Holding());
  EXPECT_EQ(Text(h.Take(Stroke(kA, KeyTransition::kRelease), kA, 700)), "");
  ASSERT_TRUE(h.Holding());
  const auto last = h.Release();
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(Text({*last}), "A-");
  EXPECT_FALSE(h.Release().has_value());
}

TEST(ReleaseHoldback, AnythingElseHandsTheReleaseOnFirst) {
  struct Case {
    const char* what;
    uint32_t key;
    KeyTransition t;
    uint64_t time;
    const char* want;
    bool holding;
  } cases[] = {
      {"same key pressed later", kA, KeyTransition::kPress, 601, "A-A+", false},
      {"other key at the same time", kB, KeyTransition::kPress, 600, "A-B+", false},
      {"other key released", kB, KeyTransition::kRelease, 600, "A-", true},
      {"marked repeat of another key", kB, KeyTransition::kRepeat, 650, "A-B=", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReleaseHoldback h;
    h.Take(Stroke(kA, KeyTransition::kRelease), kA, 600);
    EXPECT_EQ(Text(h.Take(Stroke(c.key, c.t), c.key, c.time)), c.want);
    // Only the case with B's release ends holding: A's goes out and B's takes its place.
    EXPECT_EQ(h.Holding(), c.holding);
  }
}

}  // namespace
}  // namespace tq780
