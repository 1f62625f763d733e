/*
 * Types scripted keys into the key configuration menu and checks the screen as it stood at the key
 * reads, the packet bytes sent and the settings stored on the keyboard side. A script that sets
 * something must also supply the key that ends the wait after the verdict and the 3 that leaves
 * the menu.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_reader.h"
#include "console/screen_test_fixture.h"
#include "console/screens.h"

namespace tq780::console {
namespace {

using Packet = std::vector<std::uint8_t>;

class KeyConfigurationTest : public ScreenTest {};

TEST_F(KeyConfigurationTest, MenuShowsItsChoices) {
  Open();
  keys_.Type("3");
  RunKeyConfiguration(c());
  ASSERT_EQ(keys_.shots.size(), 1u);
  const Screen& s = keys_.shots[0];
  EXPECT_EQ(s.Text(7, 20, 29), "***** KEY CONFIGURATION *****");
  EXPECT_EQ(s.Text(10, 25, 22), "[1]  KEY BUZZER SWITCH");
  EXPECT_EQ(s.Text(12, 25, 19), "[2]  SET DELAY TIME");
  EXPECT_EQ(s.Text(14, 25, 22), "[3]  BACK TO MAIN MENU");
  EXPECT_EQ(c().screen.beeps(), 0);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(KeyConfigurationTest, OtherKeysBeepOnceAndLeaveTheRestOfAKeyForTheNextMenu) {
  Open();
  keys_.Type("x");
  RunKeyConfiguration(c());
  EXPECT_EQ(c().screen.beeps(), 1);

  // The braces build a two-character string; with parentheses it would be zero copies of character
  // 72, an empty string. The menu takes the 0 as an unknown choice and returns, so 72 stays
  // unread.
  keys_.Press(std::string{'\0', 72});  // Up: 0 and its extended code
  RunKeyConfiguration(c());
  EXPECT_EQ(c().screen.beeps(), 2);
  EXPECT_EQ(c().keys.ReadChar(), 72);  // what the main menu reads next
  EXPECT_TRUE(Sent().empty());
}

TEST_F(KeyConfigurationTest, BuzzerAnswerIsSentAsOnOrOff) {
  struct Case {
    const char* answer;
    Packet packet;
    int stored;
  };
  // The second byte is the answer less one, so ON (1) goes out as 0x00 and OFF (2) as 0x01. The
  // third byte, 0x02, is the index at which the setting is stored.
  const Case cases[] = {{"1", {0xF1, 0x00, 0x02, 0x00, 0xF4}, 0},
                        {"2", {0xF1, 0x01, 0x02, 0x00, 0xF4}, 1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.answer);
    Open();
    keys_.shots.clear();
    // 0 and 3 are out of range and asked again; nothing is sent for them.
    keys_.Type("1");
    keys_.Type("0\r3\r");
    keys_.Type(std::string(k.answer) + "\r");
    keys_.Type(" 3");
    RunKeyConfiguration(c());
    EXPECT_EQ(keys_.left(), 0u);
    EXPECT_EQ(Sent(), k.packet);
    EXPECT_EQ(memory().settings.at(2), k.stored);
    auto waits = PressAnyKeyShots();
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0]->Text(18, 35, 28), "KEY BUZZER (1)ON or (2)OFF :");
    EXPECT_EQ(waits[0]->Text(25, 60, 20), "STATUS: SET OK      ");
    EXPECT_EQ(c().screen.beeps(), 0);
    // Sent() is compared as a whole, so the trace is removed before the next case opens.
    std::filesystem::remove(dir_ / "trace.txt");
  }
}

TEST_F(KeyConfigurationTest, DelayFactorEdgesAreSent) {
  // Both ends of the range that DelayStep accepts; -1 and 64 are asked again.
  for (const int delay : {0, 63}) {
    SCOPED_TRACE(delay);
    Open();
    keys_.Type("2" + std::to_string(delay) + "\r 3");
    RunKeyConfiguration(c());
    EXPECT_EQ(Sent(), (Packet{0xF1, static_cast<std::uint8_t>(delay), 0x03, 0x00, 0xF4}));
    EXPECT_EQ(memory().settings.at(3), delay);
    std::filesystem::remove(dir_ / "trace.txt");
  }
}

TEST_F(KeyConfigurationTest, DelayOutOfRangeIsAskedAgainOnACleanLine) {
  Open();
  keys_.Type("2");
  keys_.Type("64\r");
  keys_.Type("-1\r");
  keys_.Type("7\r 3");
  RunKeyConfiguration(c());
  EXPECT_EQ(Sent(), (Packet{0xF1, 0x07, 0x03, 0x00, 0xF4}));
  // Reads: menu, "6", "4", Enter, then the first key of the second answer.
  const std::string prompt = "DELAY FACTOR 0-63 (*0.2ms) :";
  // Shots count from 0, the menu's read. "64" and Enter take reads 1 to 3, so 4 waits for the "-";
  // "-1" and Enter take 4 to 6, so 7 waits for the "7".
  for (const std::size_t read : {4u, 7u}) {
    SCOPED_TRACE(read);
    ASSERT_GT(keys_.shots.size(), read);
    // The prompt is 28 characters long, so the four blanks complete the 32 columns that DelayStep
    // wipes before asking.
    EXPECT_EQ(keys_.shots[read].Text(18, 40, 32), prompt + std::string(4, ' '));
    EXPECT_EQ(keys_.shots[read].cursorRow(), 18);
    EXPECT_EQ(keys_.shots[read].cursorCol(), 40 + static_cast<int>(prompt.size()));
  }
  auto waits = PressAnyKeyShots();
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits[0]->Text(18, 40, 32), prompt + "7   ");
  EXPECT_EQ(waits[0]->Text(25, 60, 20), "STATUS: SET OK      ");
}

TEST_F(KeyConfigurationTest, UnpluggedKeyboardEndsEachSettingWithSetFail) {
  for (const char* script : {"11\r", "25\r"}) {
    SCOPED_TRACE(script);
    Open("absent");
    keys_.shots.clear();
    keys_.Type(std::string(script) + " 3");
    RunKeyConfiguration(c());
    // Every one of the five bytes is tried seven times.
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 35u);
    // Rounding i down to a multiple of 7 finds the first try of the same byte: i = 15 is compared
    // with sent[14].
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], sent[i / 7 * 7]);
    // Index 7 is the first try of the second byte, the value: 0 for buzzer answer 1, 5 for delay
    // 5.
    EXPECT_EQ(sent[7], script[0] == '1' ? 0x00 : 0x05);
    auto waits = PressAnyKeyShots();
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0]->Text(25, 60, 21), "STATUS: SET FAIL     ");
    std::filesystem::remove(dir_ / "trace.txt");
  }
}

}  // namespace
}  // namespace tq780::console
