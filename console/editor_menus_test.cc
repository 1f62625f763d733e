/*
 * Runs both menus on scripted keys and checks the key map, the screen and what the simulated
 * keyboard received. Answers are queued before a menu is called, since a waiting read with no key
 * left throws. The onRead hook looks at the screen while a menu waits, because the closing redraw
 * replaces what was there. Two neighbouring keys hold codes, so an action on one can be seen to
 * spare the other.
 */
#include "console/editor_menus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/editor_test_fixture.h"
#include "console/layout_screen.h"

namespace tq780::console {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keys 12 and 13 each get three codes and one stroke name, with the name count as text in
// names[0]. Key 12 is selected and drawn, so a test starts from a filled editor screen.
class EditorMenus : public EditorTest {
 protected:
  EditorMenus() {
    SetCodes(12, {0x1C, 0xF0, 0x1C});
    Slot(12).names[0] = " 1";
    Slot(12).names[1] = "A";
    SetCodes(13, {0x32, 0xF0, 0x32});
    Slot(13).names[0] = " 1";
    Slot(13).names[1] = "B";
    editor.selected = editor.previous = 11;  // key 12
    DrawLayoutScreen(c());
    ShowSelectedKey(c(), editor);
  }
};

TEST_F(EditorMenus, ClearAll) {
  keys.Add("1");
  RunClearMenu(c(), editor);
  for (int key = 1; key <= 84; ++key) {
    EXPECT_EQ(Slot(key).codes[0], 0);
    EXPECT_EQ(Slot(key).codes[1], 0) << key;  // the end marker of start-up too
    EXPECT_EQ(Slot(key).strokeCount(), 0);
  }
  EXPECT_EQ(Status().substr(0, 15), "CLEAR ALL OK   ");
}

TEST_F(EditorMenus, ClearSelectedKey) {
  std::string menuRow23;
  keys.onRead = [&] { menuRow23 = screen().Row(23); };
  keys.Add("2");
  RunClearMenu(c(), editor);
  EXPECT_THAT(Codes(12), IsEmpty());
  // Codes() stops at the count in codes[0], so it would look empty even with old codes left
  // behind. Entry 2 held 0xF0 and is read directly to show that the entries were zeroed too.
  EXPECT_EQ(Slot(12).codes[2], 0);
  EXPECT_THAT(Names(12), IsEmpty());
  EXPECT_THAT(Codes(13), ElementsAre(0x32, 0xF0, 0x32));
  EXPECT_EQ(screen().Text(18, 1, 29), "SCAN CODE LENGTH [MAX.64]: 0 ");
  EXPECT_EQ(Status().substr(0, 15), "CLEAR KEY OK   ");
  EXPECT_EQ(menuRow23.substr(0, 32), "[3] ABORT TO CLEAR KEY.  SELECT:");
}

TEST_F(EditorMenus, AnswersOtherThanOneOrTwoAbort) {
  // Both menus get the same answer in turn, and neither may change key 12 or send a byte.
  for (const std::string& answer : {kEsc, std::string("3"), std::string("x")}) {
    keys.Add(answer);
    RunClearMenu(c(), editor);
    EXPECT_EQ(Status().substr(0, 14), "ABORT CLEAR   ");
    keys.Add(answer);
    RunProgramMenu(c(), editor);
    EXPECT_EQ(Status().substr(0, 14), "ABORT PROGRAM ");
    EXPECT_THAT(Codes(12), ElementsAre(0x1C, 0xF0, 0x1C));
    EXPECT_TRUE(Sent().empty());
  }
}

TEST_F(EditorMenus, ClearMenuKeepsRow23AndProgramMenuBlanksIt) {
  // Ten long names fill row 22 and the first half of row 23.
  Slot(12).names[0] = " 10";
  for (int i = 1; i <= 10; ++i) Slot(12).names[i] = "<Backspace>";
  ShowSelectedKey(c(), editor);
  // The clear prompt fills columns 1 to 32, so these eight columns lie just right of it. They must
  // hold text here, or finding them unchanged later would prove nothing.
  const std::string namesOn23 = screen().Text(23, 33, 8);
  ASSERT_NE(namesOn23, std::string(8, ' '));
  struct Seen {
    std::string status, rows;
    bool cursor;
  };
  std::vector<Seen> seen;
  keys.onRead = [&] {
    seen.push_back({Status(),
                    screen().Row(19) + screen().Row(20) + screen().Row(21) + screen().Row(22) +
                        screen().Row(23),
                    screen().cursorVisible()});
  };
  keys.Add("3");
  RunClearMenu(c(), editor);
  keys.Add("3");
  RunProgramMenu(c(), editor);
  ASSERT_EQ(seen.size(), 2u);
  // Builds the expected rows as one string of 80-column rows: 160 blanks for rows 19 and 20, then
  // rows 21 and 22 padded to full width, then row 23 as given.
  const auto menu = [](const std::string& r21, const std::string& r22, const std::string& r23) {
    return std::string(160, ' ') + r21 + std::string(80 - r21.size(), ' ') + r22 +
           std::string(80 - r22.size(), ' ') + r23;
  };
  EXPECT_EQ(seen[0].status, "CLEAR           ");
  // 360 characters are rows 19 to 22 (320) plus 40 of row 23: the 32 of the prompt and the 8 kept
  // from the names.
  EXPECT_EQ(seen[0].rows.substr(0, 360), menu("[1] CLEAR ALL MAP.", "[2] CLEAR SPECIFIC KEY.",
                                              "[3] ABORT TO CLEAR KEY.  SELECT:" + namesOn23));
  EXPECT_TRUE(seen[0].cursor);
  EXPECT_EQ(seen[1].status, "PROGRAM         ");
  const std::string abort = "[3] ABORT TO PROGRAM KEY.  SELECT:";
  // Here all 400 characters are compared, so row 23 must be blank after the prompt.
  EXPECT_EQ(seen[1].rows, menu("[1] PROGRAM ALL MAP.", "[2] PROGRAM SPECIFIC KEY.",
                               abort + std::string(80 - abort.size(), ' ')));
  EXPECT_TRUE(seen[1].cursor);
  EXPECT_FALSE(screen().cursorVisible());  // the editor's redraw hides it again
}

TEST_F(EditorMenus, ProgramSelectedKeySendsOnlyThatKey) {
  std::vector<std::string> seen;
  // Called twice: when the menu waits for "2", and when the space is read after the download,
  // before the editor is redrawn.
  keys.onRead = [&] { seen.push_back(Status() + "|" + screen().Row(19) + screen().Row(23)); };
  keys.Add("2");
  keys.Add(" ");
  RunProgramMenu(c(), editor);
  ASSERT_EQ(seen.size(), 2u);
  // The menu: its message, rows 19 to 23 blanked and the three lines.
  EXPECT_EQ(seen[0], "PROGRAM         |" + std::string(80, ' ') +
                         "[3] ABORT TO PROGRAM KEY.  SELECT:" + std::string(46, ' '));
  EXPECT_EQ(seen[1].substr(0, 16), "PROGRAM KEY OK  ");
  const auto& memory = port->keyboard().memory();
  EXPECT_THAT(memory.keys[12], ElementsAre(0x1C, 0xF0, 0x1C));
  EXPECT_THAT(memory.keys[13], IsEmpty());
  // Three codes fill entries 1 to 3, so the 0xF7 behind the last code is in entry 4.
  EXPECT_EQ(Slot(12).codes[4], 0xF7);
  EXPECT_TRUE(screen().At(LabelRow(11), LabelCol(11)).bg == 7);  // the editor is drawn again
}

}  // namespace
}  // namespace tq780::console
