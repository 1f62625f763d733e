/*
 * Runs the layout screen against a form file in the working directory and reads the result back
 * from the screen's cells, colours, beeps and window. The cases that replace TQ780a.FRM do so
 * before each draw, since the form is read anew every time. Selection cases set the editor's state
 * directly, draw the form, and only then show or move the selection.
 */
#include "console/layout_screen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "console/editor_test_fixture.h"

namespace tq780::console {
namespace {

using LayoutScreen = EditorTest;

// True when all four cells of a label, blanks included, are black on white.
bool Reversed(const Screen& s, int row, int col) {
  for (int i = 0; i < 4; ++i) {
    const Cell& cell = s.At(row, col + i);
    if (cell.fg != 0 || cell.bg != 7) return false;
  }
  return true;
}

TEST_F(LayoutScreen, FormHoldsEveryKeyLabelInPlace) {
  std::ifstream in("TQ780a.FRM", std::ios::binary);
  const std::string raw{std::istreambuf_iterator<char>(in), {}};
  int lines = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\n') continue;
    // The carriage return is checked in the raw bytes because ReadLayoutForm strips it and would
    // accept a form without it.
    ASSERT_TRUE(i > 0 && raw[i - 1] == '\r') << "line " << lines + 1 << " does not end in CR LF";
    ++lines;
  }
  EXPECT_EQ(lines, 16);

  ASSERT_TRUE(DrawLayoutScreen(c()));
  EXPECT_EQ(screen().Text(24, 1, 65), kPromptLine);
  EXPECT_EQ(screen().Text(24, 56, 9), "{Message}");
  for (int n = 1; n <= 84; ++n) {
    EXPECT_EQ(screen().Text(LabelRow(n - 1), LabelCol(n - 1), 4), KeyLabel(n)) << "key " << n;
  }
  EXPECT_EQ(KeyLabel(5), "  5 ");
  EXPECT_EQ(KeyLabel(84), " 84 ");
  EXPECT_EQ(LabelRow(4), 11);
  // Key 5 is in column 0, row 4: screen row 2 * 4 + 3 = 11, column 10. Key 84 is in column 11, row
  // 6: row 15, column 5 * 11 + 10 = 65.
  EXPECT_EQ(LabelCol(4), 10);
  EXPECT_EQ(LabelRow(83), 15);
  EXPECT_EQ(LabelCol(83), 65);
}

TEST_F(LayoutScreen, MissingOrShortFormNamesTheFile) {
  const struct {
    const char* content;  // nullptr: no file
    bool ok;
  } cases[] = {
      {nullptr, false},
      {"", false},
      {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n14\r\n15\r\n", false},
      {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n14\r\n15\r\n16", true},
  };
  // The fifteen-line form ends in a line end, which adds no sixteenth line; the accepted one has
  // its sixteenth line without any line end.
  for (const auto& tc : cases) {
    std::filesystem::remove("TQ780a.FRM");
    if (tc.content) std::ofstream("TQ780a.FRM", std::ios::binary) << tc.content;
    EXPECT_EQ(DrawLayoutScreen(c()), tc.ok) << (tc.content ? tc.content : "(none)");
    // Starts from the opposite of the expected value, so the check fails if RedrawEditor leaves
    // the flag alone.
    editor.formMissing = tc.ok;
    RedrawEditor(c(), editor);  // what the editor leaves on
    EXPECT_EQ(editor.formMissing, !tc.ok);
    if (tc.ok) {
      EXPECT_EQ(screen().Text(16, 1, 3), "16 ");
    } else {
      EXPECT_EQ(screen().Text(1, 1, 30), "LOAD TQ780a.FRM FILE FAILURE. ");
    }
  }
  // Neither may hold the screen: a FIFO nobody writes, a file that never ends.
  for (const bool fifo : {true, false}) {
    // mkfifo and create_symlink both fail on an existing name, so the file of the pass before has
    // to go first.
    std::filesystem::remove("TQ780a.FRM");
    if (fifo) {
      ASSERT_EQ(::mkfifo("TQ780a.FRM", 0644), 0);
    } else {
      std::filesystem::create_symlink("/dev/zero", "TQ780a.FRM");
    }
    EXPECT_FALSE(DrawLayoutScreen(c()));
    EXPECT_EQ(screen().Text(1, 1, 30), "LOAD TQ780a.FRM FILE FAILURE. ");
  }
}

TEST_F(LayoutScreen, SelectedKeyAndPanel) {
  SetCodes(1, {0x1C, 0xF0, 0x1C});
  Slot(1).names[0] = " 1";
  Slot(1).names[1] = "A";
  ASSERT_TRUE(DrawLayoutScreen(c()));
  ShowSelectedKey(c(), editor);
  EXPECT_TRUE(Reversed(screen(), 3, 10));
  EXPECT_EQ(screen().Row(17).substr(0, 19), "KEY POSITION :  1  ");
  EXPECT_EQ(screen().Text(18, 1, 30), "SCAN CODE LENGTH [MAX.64]: 3  ");
  EXPECT_EQ(screen().Text(19, 1, 13), "1C  F0  1C   ");
  EXPECT_EQ(screen().Text(21, 1, 31), "KEY STROKE LENGTH [MAX.21]: 1  ");
  EXPECT_EQ(screen().Text(22, 1, 3), "A  ");
  EXPECT_FALSE(screen().cursorVisible());
  EXPECT_EQ(screen().windowTop(), 1);
  EXPECT_EQ(screen().windowBottom(), 25);
}

TEST_F(LayoutScreen, CountAboveTheStringLimitShowsSixtyFour) {
  KeySlot& s = Slot(1);
  s.codes[0] = 200;  // as a key map file may hold it
  for (int j = 1; j <= 70; ++j) s.codes[j] = static_cast<std::int16_t>(j);
  ASSERT_TRUE(DrawLayoutScreen(c()));
  ShowSelectedKey(c(), editor);
  EXPECT_EQ(screen().Text(18, 1, 30), "SCAN CODE LENGTH [MAX.64]: 64 ");
  // Each code takes 4 columns, so 20 fit on a row and 40 fill rows 19 and 20. Code 25 (0x19) comes
  // first, and code 64 (0x40) ends at column 77 of row 20.
  EXPECT_EQ(screen().Text(19, 1, 8), "19  1A  ");  // the last 40 of 64: codes 25..64
  EXPECT_EQ(screen().Text(20, 77, 4), "40  ");
}

TEST_F(LayoutScreen, MoveSelection) {
  const struct {
    int from;
    Direction d;
    int to;
    bool refused;
  } cases[] = {
      {1, Direction::kUp, 1, true},       {84, Direction::kDown, 84, true},
      {1, Direction::kLeft, 1, true},     {7, Direction::kLeft, 7, true},
      {78, Direction::kRight, 78, true},  {84, Direction::kRight, 84, true},
      {77, Direction::kRight, 84, false}, {7, Direction::kDown, 8, false},
      {8, Direction::kUp, 7, false},      {10, Direction::kLeft, 3, false},
      {3, Direction::kRight, 10, false},  {1, Direction::kDown, 2, false},
  };
  for (const auto& tc : cases) {
    ASSERT_TRUE(DrawLayoutScreen(c()));
    // With both set to the same key, no label from the case before is repainted as the previous
    // one.
    editor.selected = editor.previous = tc.from - 1;
    ShowSelectedKey(c(), editor);
    const int beeps = screen().beeps();
    MoveSelection(c(), editor, tc.d);
    SCOPED_TRACE(::testing::Message() << "from " << tc.from << " direction " << int(tc.d));
    EXPECT_EQ(editor.selected, tc.to - 1);
    EXPECT_EQ(screen().beeps() - beeps, tc.refused ? 1 : 0);
    EXPECT_EQ(Status().substr(0, 15), tc.refused ? "OUT OF RANGE   " : "SELECT KEY     ");
    // A refused move has from equal to to, so the label must still be reversed; the old label is
    // checked only after a real move.
    EXPECT_TRUE(Reversed(screen(), LabelRow(tc.to - 1), LabelCol(tc.to - 1)));
    if (!tc.refused) {
      EXPECT_FALSE(Reversed(screen(), LabelRow(tc.from - 1), LabelCol(tc.from - 1)));
    }
    // A one-digit number is formatted one character shorter, so a blank fills the four columns
    // compared.
    EXPECT_EQ(screen().Text(17, 16, 4), FormatNumber(tc.to) + (tc.to < 10 ? " " : ""));
  }
}

TEST_F(LayoutScreen, PositionCodeGrid) {
  ASSERT_TRUE(DrawLayoutScreen(c()));
  std::vector<int> codes(84, 0x60), presses(84, 0);
  const struct {
    int p, code, presses, bg;  // bg -1: normal video
  } cases[] = {
      {0, 0x01, 0, -1}, {1, 0x0A, 1, 1}, {2, 0x3F, 8, 1},
      {3, 0x40, 9, 1},  {4, 0x55, 7, 7}, {83, 0xC3, 2, 2},
  };
  for (const auto& tc : cases) {
    codes[tc.p] = tc.code;
    presses[tc.p] = tc.presses;
  }
  // Position 5 falls at row 16, column 43. The form's own text there is saved to show that a
  // position with code 0x60 is left untouched.
  const std::string before = screen().Text(2 * 5 + 6, 3 * 0 + 43, 2);  // p = 5 has code 0x60
  DrawPositionCodeGrid(screen(), codes, presses);
  for (const auto& tc : cases) {
    const int row = 2 * (tc.p % 7) + 6, col = 3 * (tc.p / 7) + 43;
    SCOPED_TRACE(tc.p);
    EXPECT_EQ(screen().Text(row, col, 2), Hex2(tc.code));
    // Positions 2 and 3, with 8 and 9 presses, both expect background 1: 8 mod 8 is 0 and is
    // raised to 1, 9 mod 8 is 1 already.
    EXPECT_EQ(screen().At(row, col).bg, tc.bg < 0 ? 0 : tc.bg);
    EXPECT_EQ(screen().At(row, col).fg, tc.bg < 0 ? 7 : 0);
  }
  EXPECT_EQ(screen().Text(16, 43, 2), before);
  EXPECT_EQ(screen().fg(), 7);
  EXPECT_EQ(screen().bg(), 0);
}

}  // namespace
}  // namespace tq780::console
