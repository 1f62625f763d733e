/*
 * Feeds scripted keystrokes to InputNumber and checks the number it returns, the cells it leaves
 * on the screen and the beeps along the way. Each case builds its own TestConsole, so cursor, beep
 * count and queued keys start afresh.
 */
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <string>

#include "console/test_console.h"

namespace tq780::console {
namespace {

// One queue entry per character, so that left() counts the characters still to come.
void Type(TestConsole& t, const std::string& text) {
  for (const char ch : text) t.keys.Add(std::string(1, ch));
}

TEST(InputNumber, RefusesAnythingButAWholeSixteenBitNumber) {
  const char* refused[] = {"",  "   ",  "abc",  "1.5",   "12x",    "1 2",        "+",
                           "-", "0x10", "&H10", "32768", "-32769", "99999999999"};
  for (const char* answer : refused) {
    SCOPED_TRACE(std::string("\"") + answer + "\"");
    TestConsole t;
    t.c.screen.Locate(18, 40);
    Type(t, std::string(answer) + "\r");
    // At the next key the prompt stands again at the same place, the refused text blanked.
    std::string shown;
    t.keys.onRead = [&] {
      // The hook runs before the key is taken: two keys left means that "7" and Enter are still to
      // come and the refusal is over.
      if (t.keys.left() == 2) shown = t.c.screen.Text(18, 40, 20);
    };
    Type(t, "7\r");
    EXPECT_EQ(InputNumber(t.c, "ASK :"), 7);
    EXPECT_EQ(shown, "ASK :" + std::string(15, ' '));
    EXPECT_EQ(t.c.screen.beeps(), 1);
  }
  const struct {
    const char* answer;
    int value;
  } taken[] = {{"0", 0}, {" 12 ", 12}, {"+5", 5}, {"-1", -1}, {"-32768", -32768}, {"32767", 32767}};
  for (const auto& k : taken) {
    SCOPED_TRACE(k.answer);
    TestConsole t;
    Type(t, std::string(k.answer) + "\r");
    EXPECT_EQ(InputNumber(t.c, "ASK :"), k.value);
    EXPECT_EQ(t.c.screen.beeps(), 0);
  }
}

TEST(InputNumber, BackspaceTakesBackWhatIsShownAtTheEndOfARow) {
  // The answer starts at column 77, so its fourth character fills column 80 and its fifth
  // wraps to the next row.
  const struct {
    const char* keys;
    const char* row18;  // columns 77..80
    char row19;         // column 1
    int value;
  } cases[] = {
      {"1234\b9\r", "1239", ' ', 1239},
      {"12345\b\b7\r", "1237", ' ', 1237},
      {"12345\b\b\b\b\b\b8\r", "8   ", ' ', 8},
      {"12345\r", "1234", '5', 12345},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.keys);
    TestConsole t;
    t.c.screen.Locate(18, 1);
    Type(t, k.keys);
    // The 76 dots fill columns 1 to 76. With six backspaces after five digits, the sixth finds the
    // line empty and is ignored, so 8 lands at column 77.
    EXPECT_EQ(InputNumber(t.c, std::string(76, '.')), k.value);
    EXPECT_EQ(t.c.screen.Text(18, 77, 4), k.row18);
    EXPECT_EQ(t.c.screen.At(19, 1).ch, k.row19);
  }
}

}  // namespace
}  // namespace tq780::console
