#include "console/test_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/screen_test_fixture.h"
#include "console/screens.h"
#include "console/test_console.h"
#include "device/test_support/unlent_port.h"

namespace tq780::console {
namespace {

using TestScreenTest = ScreenTest;

bool IsTestMenu(const Screen& s) {
  return s.Text(8, 20, 23) == "***** TEST SCREEN *****" &&
         s.Text(10, 15, 56) == "[1]  TEST KEYBOARD INPUT ( TQ780's MSR, KEY, RS232 Etc.)" &&
         s.Text(12, 15, 20) == "[2]  SELT TEST TQ780" &&
         s.Text(14, 15, 22) == "[3]  BACK TO MAIN MENU";
}

TEST_F(TestScreenTest, MenuShowsItsChoicesAndThreeLeaves) {
  Open();
  keys_.Type("3");
  RunTestScreen(c(), screens().positionCodes, screens().keystrokes);
  ASSERT_EQ(keys_.shots.size(), 1u);
  EXPECT_TRUE(IsTestMenu(keys_.shots[0]));
  EXPECT_EQ(keys_.shots[0].Row(1), std::string(80, ' '));
  EXPECT_EQ(c().screen.beeps(), 0);
}

// Lowercase k and m are no choices: like any other key they beep and leave for the main
// menu. An extended key is taken whole, so its second half reaches no later menu.
TEST_F(TestScreenTest, KeysThatAreNoChoiceBeepAndLeave) {
  for (const std::string& key : std::vector<std::string>{"k", "m", "4", "\x1b", Ext(72)}) {
    SCOPED_TRACE(static_cast<int>(key.back()));
    Open();
    keys_.shots.clear();
    keys_.Press(key);
    RunTestScreen(c(), screens().positionCodes, screens().keystrokes);
    EXPECT_EQ(c().screen.beeps(), 1);
    EXPECT_EQ(keys_.shots.size(), 1u);
    EXPECT_FALSE(c().keys.HalfRead());
    EXPECT_TRUE(Sent().empty());
  }
}

TEST_F(TestScreenTest, MainMenuFourReachesTheTestScreenAndComesBack) {
  Open();
  keys_.Type("4k5");
  RunMainMenu(c(), screens());
  ASSERT_GE(keys_.shots.size(), 3u);
  EXPECT_TRUE(IsTestMenu(keys_.shots[1]));
  EXPECT_EQ(keys_.shots[2].Text(16, 23, 15), "[4]  TEST TQ780");  // the main menu again
  EXPECT_EQ(c().screen.beeps(), 1);
}

TEST_F(TestScreenTest, InputTestWritesEveryKeyAsItComesUntilEsc) {
  Open();
  keys_.Type("1a");
  keys_.Press(Ext(72));
  keys_.Press(Char(171));  // F1
  keys_.Type("\rb\x1b");
  keys_.Type("3");
  RunTestScreen(c(), screens().positionCodes, screens().keystrokes);
  // The screen as the test ended, before the menu was drawn again.
  const Screen& s = keys_.shots[keys_.shots.size() - 1];
  EXPECT_TRUE(IsTestMenu(s));
  const Screen& test = keys_.shots[keys_.shots.size() - 2];
  EXPECT_EQ(test.Text(1, 1, 48), "MSR & KEYBOARD TEST ( PRESS [ESC] KEY TO EXIT ) ");
  EXPECT_EQ(test.Text(2, 1, 5), std::string("a\0H\xAB ", 5));
  EXPECT_EQ(test.Text(3, 1, 2), "b ");  // Esc not written yet at that read
  EXPECT_TRUE(test.cursorVisible());
  EXPECT_EQ(c().screen.beeps(), 0);
}

TEST_F(TestScreenTest, InputTestWritesTheEscItEndsOn) {
  Open();
  keys_.Type(
      "x\x1b"
      "3");
  RunKeyboardInputTest(c());
  EXPECT_EQ(c().screen.Text(2, 1, 3), "x\x1b ");
  EXPECT_EQ(c().screen.cursorRow(), 2);
  EXPECT_EQ(c().screen.cursorCol(), 3);
  EXPECT_EQ(keys_.left(), 1u);  // "3" is left for the menu
}

TEST_F(TestScreenTest, ResetAcknowledgedShowsResetOk) {
  Open();
  keys_.Type("2 3");
  RunTestScreen(c(), screens().positionCodes, screens().keystrokes);
  const auto waits = PressAnyKeyShots();
  ASSERT_EQ(waits.size(), 1u);
  const Screen& s = *waits[0];
  EXPECT_TRUE(IsTestMenu(s));  // the reset writes over the menu
  EXPECT_EQ(s.Text(16, 50, 30), "SEND RESET COMMAND TO KEYBOARD");
  EXPECT_EQ(s.Text(25, 60, 21), "STATUS : RESET OK    ");  // over "STATUS:Linking       "
  EXPECT_EQ(Sent(), std::vector<std::uint8_t>{0xFF});
  EXPECT_EQ(memory().resets, 1);
}

TEST_F(TestScreenTest, ResetWithoutKeyboardShowsNoResponceThenResetFail) {
  Open("absent");
  // The status line each time the screen is shown while the reset runs.
  std::vector<std::string> shown;
  c().screen.SetPresenter([&] { shown.push_back(c().screen.Text(25, 60, 20)); });
  keys_.Type("2 3");
  RunTestScreen(c(), screens().positionCodes, screens().keystrokes);
  const auto waits = PressAnyKeyShots();
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits[0]->Text(25, 60, 20), "STATUS : RESET FAIL ");
  EXPECT_EQ(Sent(), std::vector<std::uint8_t>(7, 0xFF));  // once and six resends

  const std::vector<std::string> link(shown.begin() + 1, shown.begin() + 8);  // after the menu
  EXPECT_EQ(std::count(link.begin(), link.end(), "STATUS:Resend       "), 6);
  EXPECT_EQ(link.back(), "STATUS:No Responce  ");
  EXPECT_EQ(shown.at(8), "STATUS : RESET FAIL ");
}

// The reset is one transfer unit: a keyboard port that cannot be borrowed fails it unsent.
TEST(TestScreenPort, ResetOnAPortThatCannotBeBorrowedFails) {
  test::UnlentPort port;
  RecordingKeys keys;
  Console con(port, keys);
  keys.Watch(&con.screen);
  keys.Type(" ");
  RunKeyboardReset(con);
  const Screen& s = keys.shots.back();
  EXPECT_EQ(s.Text(25, 60, 19), "STATUS : RESET FAIL");
  EXPECT_EQ(s.Text(23, 1, 35), "serio0: the keyboard port is in use");
  EXPECT_EQ(port.keyboard().attempts(), 0);
}

}  // namespace
}  // namespace tq780::console
