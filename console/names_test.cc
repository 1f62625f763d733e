/*
 * Checks the code and name displays on a bare Screen, with no keyboard or key script. The list
 * functions get a whole array with its count in element 0 and must show its tail on two rows, then
 * give the full window back. The append functions carry their position from call to call in a
 * RunningDisplay, so those tests depend on the order of calls and on the width used so far.
 * Expected text is built as one string and compared with both rows joined.
 */
#include "console/names.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/test_console.h"

namespace tq780::console {
namespace {

// Rows are joined without a separator, so two of them make 160 characters and text running past
// column 80 compares as one piece.
std::string Rows(const Screen& s, int from, int to) {
  std::string out;
  for (int r = from; r <= to; ++r) out += s.Row(r);
  return out;
}

// resize cuts as well as pads, so a text longer than `width` would lose its end here.
std::string Padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

TEST(NameDisplay, ShowCodeListWritesTheLastFortyCodes) {
  // The first code is max(1, n - 39): 41 gives 2 and 70 gives 31. A count of 255 is cut to the 70
  // codes the array can hold and gives 31 too.
  const struct {
    int count;
    int first;  // first code written
  } cases[] = {{0, 1}, {3, 1}, {40, 1}, {41, 2}, {70, 31}, {255, 31}};
  for (const auto& k : cases) {
    Screen s;
    std::array<std::int16_t, 71> codes{};
    codes[0] = static_cast<std::int16_t>(k.count);
    for (int i = 1; i <= 70; ++i) codes[i] = static_cast<std::int16_t>(i);
    // A mark just above the window, which must survive the writing on rows 19 and 20.
    s.WriteAt(18, 1, "above");
    ShowCodeList(s, codes);
    std::string want;
    for (int i = k.first; i <= std::min(k.count, 70); ++i) want += Hex(i) + "  ";
    EXPECT_EQ(Rows(s, 19, 20), Padded(want, 160)) << "count " << k.count;
    EXPECT_EQ(s.Text(18, 1, 5), "above");
    EXPECT_EQ(s.windowTop(), 1);
    EXPECT_EQ(s.windowBottom(), 25);
  }
}

TEST(NameDisplay, ShowCodeListFillsBothRowsWithoutScrolling) {
  Screen s;
  std::array<std::int16_t, 71> codes{};
  codes[0] = 41;
  for (int i = 1; i <= 41; ++i) codes[i] = static_cast<std::int16_t>(0xE0 + (i % 2));
  ShowCodeList(s, codes);
  EXPECT_EQ(s.Text(19, 1, 4), "E0  ");  // code 2 (E0) first, code 41 (E1) last
  // Forty codes of 4 columns fill the 160 exactly. Had the last one scrolled the window, row 20
  // would be blank here.
  EXPECT_EQ(s.Text(20, 77, 4), "E1  ");
}

// Names of ten characters, told apart by their number: "name07....".
std::array<std::string, 31> TenCharNames(int n) {
  std::array<std::string, 31> names;
  // The count is text with a leading blank, which strtod skips.
  names[0] = " " + std::to_string(n);
  for (int i = 1; i <= n; ++i)
    names[i] = Padded("name" + std::string(i < 10 ? "0" : "") + std::to_string(i), 10);
  return names;
}

TEST(NameDisplay, ShowNameListWritesTheNamesThatEndTheField) {
  // With its blank a name takes 11 columns, so seven count for a row and 14 for the field. At 15
  // the count from the end stops at name 1, which makes 2 the first; at 30 it stops at 16, which
  // makes it 17.
  const struct {
    int count;
    int first;  // first name written
  } cases[] = {{0, 1}, {2, 1}, {14, 1}, {15, 2}, {30, 17}};
  for (const auto& k : cases) {
    Screen s;
    ShowNameList(s, TenCharNames(k.count));
    std::string want;
    for (int i = k.first; i <= k.count; ++i) want += TenCharNames(k.count)[i] + " ";
    EXPECT_EQ(Rows(s, 22, 23), Padded(want, 160)) << "count " << k.count;
    EXPECT_EQ(s.windowTop(), 1);
    EXPECT_EQ(s.windowBottom(), 25);
  }
}

TEST(NameDisplay, ShowNameListReadsTheCountText) {
  const struct {
    const char* countText;
    const char* row22;
  } cases[] = {
      {" 2", "<Shift> A "},
      {"", ""},
      {" 1.6", "<Shift> A "},  // rounded to the nearest whole number
      {" 99", "<Shift> A "},   // no more than the list's 30 names; the empty ones add blanks
      {"-3", ""},
  };
  for (const auto& k : cases) {
    Screen s;
    std::array<std::string, 31> names;
    names[0] = k.countText;
    names[1] = "<Shift>";
    names[2] = "A";
    ShowNameList(s, names);
    // Ten columns hold "<Shift> A " exactly. An empty count reads as 0 and -3 is raised to 0, so
    // both leave the row blank.
    EXPECT_EQ(s.Text(22, 1, 10), Padded(k.row22, 10)) << '"' << k.countText << '"';
  }
}

TEST(NameDisplay, AppendNameTextWrapsOverRows22And23) {
  Screen s;
  RunningDisplay names;
  // Filler that makes the clearing of row 23 visible: without it the rest of the row would be
  // blank anyway.
  s.WriteAt(23, 1, std::string(80, 'x'));
  AppendNameText(s, names, "<Shift>");
  AppendNameText(s, names, "RESET");
  const std::string before = Rows(s, 1, 25);
  AppendNameText(s, names, "RESET");
  EXPECT_EQ(Rows(s, 1, 25), before);  // RESET writes nothing
  const std::string ten = "<PageDown>";
  for (int i = 1; i <= 7; ++i) {
    AppendNameText(s, names, ten);
    EXPECT_EQ(s.Text(22, 11 * (i - 1) + 1, 11), ten + " ") << "name " << i;
  }
  AppendNameText(s, names, "<Up>");  // used width 77 + 4: the second line, cleared first
  EXPECT_EQ(s.Row(23), Padded("<Up> ", 80));
  EXPECT_EQ(names.row, 23);
  for (int i = 2; i <= 7; ++i) AppendNameText(s, names, ten);  // width 5 + 66 = 71
  AppendNameText(s, names, ten);                               // 81: back to row 22, cleared
  EXPECT_EQ(s.Row(22), Padded(ten + " ", 80));
  // Going back to row 22 clears that row alone; the older names on row 23 stay.
  EXPECT_EQ(s.Text(23, 1, 5), "<Up> ");
}

TEST(NameDisplay, AppendCodeTextHasItsOwnDisplayOnRows19And20) {
  Screen s;
  RunningDisplay codes, names;
  AppendCodeText(s, codes, "RESET");
  AppendNameText(s, names, "RESET");
  const std::string stroke = "1C  F0  1C  ";  // 12 characters, no blank added
  // Two separate RunningDisplay objects are used in turn, so neither may move the other: after six
  // rounds the codes have used 72 columns and the names 12.
  for (int i = 1; i <= 6; ++i) {
    AppendCodeText(s, codes, stroke);
    AppendNameText(s, names, "A");
    EXPECT_EQ(s.Text(19, 12 * (i - 1) + 1, 12), stroke);
    EXPECT_EQ(s.Text(22, 2 * (i - 1) + 1, 2), "A ");
  }
  AppendCodeText(s, codes, stroke);  // used width 84: row 20, column 1
  EXPECT_EQ(s.Row(20), Padded(stroke, 80));
  EXPECT_EQ(codes.row, 20);
  EXPECT_EQ(names.row, 22);
  // RESET also returns to the first line, so the next text goes to row 19 although row 20 was in
  // use. Nothing is erased, and the old F0 shows behind the new code.
  AppendCodeText(s, codes, "RESET");
  AppendCodeText(s, codes, "12  ");
  EXPECT_EQ(s.Text(19, 1, 8), "12  F0  ");  // over the old first stroke
}

}  // namespace
}  // namespace tq780::console
