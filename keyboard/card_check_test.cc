/*
 * Checks the judging of a swipe by round trips: CardBytes builds the bytes a reader with given
 * settings would send, and JudgeSwipe has to read the tracks back or name the difference. All
 * cases share one small table made by hand. Problem texts are compared whole, so a change of
 * wording in the judge has to be made here too.
 */
#include "keyboard/card_check.h"

#include <gtest/gtest.h>

namespace tq780::keyboard {
namespace {

// Digits, "=", the sentinels and Enter of the U.S. table.
CharTable Table() {
  CharTable t{};
  // Character c keeps its attribute at 2c and its code at 2c + 1, so 'B' (66) fills entries 132
  // and 133. Characters not set stay 0, 0.
  auto set = [&](char c, int attribute, int code) {
    t[2u * static_cast<unsigned char>(c)] = attribute;
    t[2u * static_cast<unsigned char>(c) + 1] = code;
  };
  const int digits[] = {0x45, 0x16, 0x1E, 0x26, 0x25, 0x2E, 0x36, 0x3D, 0x3E, 0x46};
  for (int d = 0; d < 10; ++d) set(static_cast<char>('0' + d), 0, digits[d]);
  set('=', 0, 0x55);
  set('%', 1, 0x2E);
  set(';', 0, 0x4C);
  set('?', 1, 0x4A);
  set('\r', 0, 0x5A);
  set('B', 1, 0x32);
  return t;
}

TEST(CardCheck, ASwipeAsTheLayoutSetsTheReaderReadsBackItsTracks) {
  const std::vector<std::string> tracks = {"B41", "41=25"};
  for (const bool sentinels : {true, false}) {
    for (const bool cr : {true, false}) {
      const CardExpect expect{Table(), sentinels, cr};
      const CardVerdict v = JudgeSwipe(CardBytes(tracks, Table(), {sentinels, cr}), expect);
      EXPECT_TRUE(v.ok) << sentinels << cr << v.problem;
      // Without sentinels "B41" and "41=25" run together and come back as one track.
      EXPECT_EQ(v.tracks, sentinels ? tracks : std::vector<std::string>{"B4141=25"});
    }
  }
}

TEST(CardCheck, AReaderSetOtherwiseThanTheLayoutIsWrong) {
  struct Case {
    CardFraming sent;
    std::optional<bool> sentinels, cr;
    std::string problem;
  } cases[] = {
      {{true, false},
       true,
       true,
       "no carriage return after the card data, the layout has msr-cr on"},
      {{true, true},
       true,
       false,
       "a carriage return after the card data, the layout has msr-cr off"},
      {{false, true}, true, true, "track 1 has no start sentinel, the layout has msr-sentinels on"},
      {{true, true},
       false,
       true,
       "sentinels around the card data, the layout has msr-sentinels off"},
  };
  // The judge checks the carriage return before the sentinels, so the two sentinel cases send the
  // return their layout expects.
  for (const Case& c : cases) {
    const CardVerdict v =
        JudgeSwipe(CardBytes({"41"}, Table(), c.sent), {Table(), c.sentinels, c.cr});
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.problem, c.problem);
  }
  // Settings the layout leaves out are not checked.
  EXPECT_TRUE(JudgeSwipe(CardBytes({"41"}, Table(), {false, false}), {Table(), {}, {}}).ok);
  // Here the leading sentinel alone makes the judge split the text; the swipe before has none and
  // is taken whole.
  EXPECT_TRUE(JudgeSwipe(CardBytes({"41"}, Table(), {true, true}), {Table(), {}, {}}).ok);
}

TEST(CardCheck, BytesThatAreNoCharacterAndACutTrackAreNamed) {
  const CardExpect expect{Table(), true, false};
  // 0x1C stands in no entry of Table(), so reading fails at index 3, reported as byte 4.
  EXPECT_EQ(JudgeSwipe({0x4C, 0xF0, 0x4C, 0x1C, 0xF0, 0x1C}, expect).problem,
            "byte 4 (1C) and those after it type no character of the keyboard type's table");
  // Sent without a carriage return, so that the end sentinel's bytes are the last ones.
  std::vector<std::uint8_t> cut = CardBytes({"41"}, Table(), {true, false});
  cut.resize(cut.size() - 6);  // the end sentinel (Shift and its key) lost
  EXPECT_EQ(JudgeSwipe(cut, expect).problem,
            "track 1 has no end sentinel, the layout has msr-sentinels on");
  EXPECT_EQ(JudgeSwipe({}, expect).problem, "nothing arrived");
}

}  // namespace
}  // namespace tq780::keyboard
