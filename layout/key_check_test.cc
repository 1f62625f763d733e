/*
 * Drives KeyCheck with made-up times, so that no test waits for a real gap. Keys() gives a two-key
 * check and Feed sends a burst one byte per millisecond, so three bytes from 0 end at 2 and their
 * gap of 300 ends at 302. The tests go through matches, wrong bursts, trailing bytes, the length
 * limit and both ways of choosing the key, in order and by what was sent.
 */
#include "layout/key_check.h"

#include <gtest/gtest.h>

namespace tq780::layout {
namespace {

using Codes = std::vector<std::uint8_t>;

const Codes kTax = {0x32, 0xF0, 0x32};
const Codes kA = {0x1C, 0xF0, 0x1C};
// Begins with the whole of kA, so after three bytes the two cannot be told apart until more bytes
// or the gap decide.
const Codes kAb = {0x1C, 0xF0, 0x1C, 0x32, 0xF0, 0x32};

std::vector<ExpectedKey> Keys() { return {{5, "Tax", kTax}, {9, "", kA}}; }

// Feeds `codes` one millisecond apart from `start`; every verdict decided on the way.
std::vector<KeyResult> Feed(KeyCheck& check, const Codes& codes, long start) {
  std::vector<KeyResult> out;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    for (const KeyResult& r : check.Byte(codes[i], start + static_cast<long>(i))) out.push_back(r);
  }
  return out;
}

TEST(KeyCheck, InOrderAMatchEndsTheBurstAtOnceAndAsksForTheNextKey) {
  KeyCheck check(Keys(), false, 300);
  ASSERT_EQ(check.asked()->key, 5);
  EXPECT_EQ(Feed(check, kTax, 0), (std::vector<KeyResult>{{5, true, kTax}}));
  ASSERT_NE(check.asked(), nullptr);
  EXPECT_EQ(check.asked()->key, 9);
}

TEST(KeyCheck, InOrderAWrongBurstEndsAfterTheQuietGap) {
  KeyCheck check(Keys(), false, 300);
  EXPECT_TRUE(Feed(check, kA, 0).empty());  // not key 5's codes: it may still go on
  EXPECT_TRUE(check.Quiet(301).empty());    // 299 ms after the last byte
  EXPECT_EQ(check.deadline(), 302);
  EXPECT_EQ(check.Quiet(302), (std::vector<KeyResult>{{5, false, kA}}));
  EXPECT_EQ(check.asked()->key, 9);
  EXPECT_EQ(check.wrongKeys(), std::vector<int>{5});
  EXPECT_EQ(check.notPressed(), std::vector<int>{9});
}

TEST(KeyCheck, BytesAfterAMatchWithinTheGapMakeTheKeyWrong) {
  KeyCheck check(Keys(), false, 300);
  Feed(check, kTax, 0);
  // The match ended at 2, so its gap runs to 302 and this byte falls inside; it moves the deadline
  // to 100 + 300 = 400.
  EXPECT_TRUE(check.Byte(0x1C, 100).empty());
  EXPECT_FALSE(check.done());
  const auto r = check.Quiet(400);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (KeyResult{5, false, {0x32, 0xF0, 0x32, 0x1C}}));
  EXPECT_EQ(check.results().at(5).ok, false);
  // The next key still gets its own burst.
  EXPECT_EQ(Feed(check, kA, 1000), (std::vector<KeyResult>{{9, true, kA}}));
  EXPECT_FALSE(check.done());  // its own gap is still open
  check.Quiet(2000);
  EXPECT_TRUE(check.done());
  EXPECT_FALSE(check.allRight());
}

TEST(KeyCheck, AByteAfterTheGapStartsANewBurst) {
  KeyCheck check(Keys(), false, 300);
  // The single byte at 0 sets a deadline of 300, so the one at 500 comes too late to join it.
  Feed(check, {0x1C}, 0);
  // The gap passed before this byte came: key 5's burst is decided first.
  const auto r = check.Byte(0x1C, 500);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (KeyResult{5, false, {0x1C}}));
  EXPECT_EQ(check.asked()->key, 9);
}

TEST(KeyCheck, AnEndOfPressEndsTheBurstWithoutWaiting) {
  KeyCheck check(Keys(), false, 300);
  Feed(check, kTax, 0);
  // Without this the bytes at 1 to 3 would count as trailing key 5's match and turn it wrong.
  check.EndBurst();
  EXPECT_FALSE(check.done());
  Feed(check, kTax, 1);  // key 9 pressed, sending key 5's codes
  EXPECT_EQ(check.EndBurst(), (std::vector<KeyResult>{{9, false, kTax}}));
  EXPECT_TRUE(check.done());
  EXPECT_TRUE(check.EndBurst().empty());
}

TEST(KeyCheck, AKeyThatNeverStopsIsCutAtTheLimit) {
  KeyCheck check({{5, "", kTax}}, false, 300);
  std::vector<KeyResult> out;
  // Time stands still at 0, so only the length can end the burst: the first verdict comes with
  // byte 256.
  for (std::size_t i = 0; i < kMaxBurst && out.empty(); ++i) out = check.Byte(0x1C, 0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].sent.size(), kMaxBurst);
  EXPECT_FALSE(out[0].ok);
}

TEST(KeyCheck, AnyOrderIdentifiesTheKeyByWhatItSent) {
  KeyCheck check(Keys(), true, 300);
  EXPECT_EQ(check.asked(), nullptr);
  EXPECT_EQ(Feed(check, kA, 0), (std::vector<KeyResult>{{9, true, kA}}));
  check.EndBurst();
  EXPECT_EQ(check.notPressed(), std::vector<int>{5});
  Feed(check, {0x15, 0xF0, 0x15}, 10);
  EXPECT_EQ(check.EndBurst(), (std::vector<KeyResult>{{0, false, {0x15, 0xF0, 0x15}}}));
  EXPECT_EQ(check.unknown().size(), 1u);
  EXPECT_FALSE(check.done());
  Feed(check, kTax, 20);
  check.EndBurst();
  EXPECT_TRUE(check.done());
  EXPECT_FALSE(check.allRight());  // the unknown burst
}

TEST(KeyCheck, AnyOrderWaitsWhenAnotherKeyBeginsWithTheSameCodes) {
  KeyCheck check({{1, "", kA}, {2, "", kAb}}, true, 300);
  EXPECT_TRUE(Feed(check, kA, 0).empty());  // could be key 2 still arriving
  EXPECT_EQ(check.Quiet(302), (std::vector<KeyResult>{{1, true, kA}}));
  // The first three bytes equal kA but are held back for key 2; the sixth completes kAb and
  // decides at once, as no longer key begins with it.
  EXPECT_EQ(Feed(check, kAb, 1000), (std::vector<KeyResult>{{2, true, kAb}}));
}

TEST(KeyCheck, KeysThatSendTheSameAreNamedTogether) {
  const std::vector<ExpectedKey> keys = {{1, "", kA},  {2, "", kTax}, {3, "", kA},
                                         {4, "", kAb}, {7, "", kTax}, {8, "", kA}};
  // Key 4 begins with the codes of key 1 but is no duplicate, since whole code lists are compared.
  EXPECT_EQ(KeysSendingTheSame(keys), (std::vector<std::vector<int>>{{1, 3, 8}, {2, 7}}));
  EXPECT_TRUE(KeysSendingTheSame(Keys()).empty());
}

}  // namespace
}  // namespace tq780::layout
