/*
 * Runs the main menu on scripted keys and checks its texts, its beeps and its exit. Every script
 * ends in "5", because RunMainMenu returns on nothing else. What the menu looks like is checked on
 * a copy of the screen taken in the onRead hook, while the menu waits for a key; the farewell is
 * checked on the live screen after the return.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/screens.h"
#include "console/test_console.h"

namespace tq780::console {
namespace {

struct MenuText {
  int row, col;
  const char* text;
};
constexpr MenuText kMenu[] = {
    {4, 20, "  TQ780-02 SERIES 84-KEY P.O.S. KEYBOARD"},
    {5, 20, "       STRING PROGRAMMING SOFTWARE"},
    {6, 20, "        VERSION 1.3  ZELTRONA INC."},
    {10, 23, "[1]  PROGRAMMING KEY-CODE"},
    {12, 23, "[2]  P.O.S. KEYBOARD CONFIGURATION "},
    {14, 23, "[3]  MAGNETIC STRIPE READER CONFIGURATION"},
    {16, 23, "[4]  TEST TQ780"},
    {18, 23, "[5]  QUIT"},
};

// Runs the menu on the given keys and "5", and looks at the screen at the first read.
struct MenuRun {
  // The whole run takes place in this constructor, so the hook has to be set before RunMainMenu is
  // called. The "5" added here guarantees at least one read, and with it that `seen` is filled.
  explicit MenuRun(std::vector<std::string> keys) {
    for (auto& k : keys) t.keys.Add(k);
    t.keys.Add("5");
    t.keys.onRead = [this] {
      if (!seen) seen = std::make_unique<Screen>(t.c.screen);
      ++reads;
    };
    RunMainMenu(t.c, t.screens);
  }
  TestConsole t;
  std::unique_ptr<Screen> seen;
  int reads = 0;
};

TEST(MainMenu, DrawsItsTextsAndQuitsOn5) {
  MenuRun run({});
  const Screen& s = *run.seen;
  for (const MenuText& m : kMenu) {
    EXPECT_EQ(s.Text(m.row, m.col, static_cast<int>(std::strlen(m.text))), m.text) << m.row;
    EXPECT_EQ(s.Text(m.row, 1, m.col - 1), std::string(static_cast<std::size_t>(m.col - 1), ' '));
  }
  EXPECT_EQ(s.Row(1), std::string(80, ' '));
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorCol(), 1);
  EXPECT_FALSE(s.cursorVisible());

  const Screen& end = run.t.c.screen;
  // The text has 31 characters; the 32nd cell shows that nothing follows it.
  EXPECT_EQ(end.Text(1, 1, 32), "EXIT TQ780 PROGRAM ENVIRONMENT. ");
  EXPECT_EQ(end.Row(4), std::string(80, ' '));
  EXPECT_EQ(end.cursorRow(), 2);  // after the line end
  EXPECT_FALSE(end.cursorVisible());
  EXPECT_EQ(end.beeps(), 0);
}

TEST(MainMenu, WrongKeysBeepOncePerCharacter) {
  const struct {
    std::vector<std::string> keys;
    int beeps;
  } cases[] = {
      {{Ext(kExtUp)}, 2},  // 0 and 72: two wrong choices
      {{Char(kKeyF1)}, 1},
      {{Char(kKeyF12), Char(kKeyEsc), Char(kKeyEnter), "6", "0", "q"}, 6},
      {{Ext(kExtDown), Ext(kExtPgDn)}, 4},
  };
  for (const auto& k : cases) {
    MenuRun run(k.keys);
    EXPECT_EQ(run.t.c.screen.beeps(), k.beeps);
    // Up alone makes two beeps but two reads as well: one for the pair, one for the closing "5".
    EXPECT_EQ(run.reads, static_cast<int>(k.keys.size()) + 1);  // both halves of a pair in one read
    EXPECT_EQ(run.t.c.screen.Text(1, 1, 31), "EXIT TQ780 PROGRAM ENVIRONMENT.");
  }
}

TEST(MainMenu, IsDrawnAnewAfterEachWrongCharacter) {
  TestConsole t;
  t.keys.Add(Ext(kExtUp));  // both characters arrive in one read
  t.keys.Add("5");
  std::vector<std::string> atBeep;
  Screen& s = t.c.screen;
  // The beep comes before the menu is drawn again, so the mark written at the first beep would
  // still be there at the second if the two halves of the key shared one drawing.
  s.SetBeeper([&] {
    atBeep.push_back(s.Text(25, 1, 3) + "|" + s.Text(18, 23, 9));
    s.WriteAt(25, 1, "old");  // gone only if the menu is drawn again
  });
  RunMainMenu(t.c, t.screens);
  EXPECT_EQ(atBeep, (std::vector<std::string>{"   |[5]  QUIT", "   |[5]  QUIT"}));
}

TEST(MainMenu, DrawsInNormalColoursOverTheWholeScreen) {
  TestConsole t;
  t.c.screen.Reverse();
  // Row 4 and the corner at row 25 both lie outside this window, so they come out right only if
  // the menu resets it before clearing.
  t.c.screen.SetWindow(19, 20);  // as a screen might leave it
  t.keys.Add("5");
  std::unique_ptr<Screen> seen;
  t.keys.onRead = [&] { seen = std::make_unique<Screen>(t.c.screen); };
  RunMainMenu(t.c, t.screens);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->Text(4, 22, 6), "TQ780-");
  EXPECT_EQ(seen->At(4, 22).fg, 7);
  EXPECT_EQ(seen->At(4, 22).bg, 0);
  EXPECT_EQ(seen->At(25, 80).bg, 0);
}

}  // namespace
}  // namespace tq780::console
