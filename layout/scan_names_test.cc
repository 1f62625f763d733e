#include "layout/scan_names.h"

#include <gtest/gtest.h>

#include <vector>

namespace tq780::layout {
namespace {

NameTable Built() {
  NameTable table;
  BuildNameTable(table);
  return table;
}

TEST(NameTable, RowsHoldCodeTextsAndNames) {
  NameTable t;
  BuildNameTable(t);
  EXPECT_EQ(t[1].code, "76  F0  76  ");
  EXPECT_EQ(t[1].name, "<ESC>");
  EXPECT_EQ(t[8].code, "83  F0  83  ");
  EXPECT_EQ(t[13].name, "`");
  EXPECT_EQ(t[65].name, "\\");
  EXPECT_EQ(t[69].code, "E0  11  E0  F0  11  ");
  EXPECT_EQ(t[70].code, "E0  14  E0  F0  14  ");
  EXPECT_EQ(t[89].code, "73  F0  73  ");
  EXPECT_EQ(t[89].name, "5");
  for (int r = 1; r <= kNameRowCount; ++r) EXPECT_FALSE(t[r].name.empty()) << "row " << r;
}

TEST(NameTable, LookupTakesTheFirstMatchingRow) {
  const NameTable t = Built();
  const struct {
    const char* text;
    const char* name;
  } cases[] = {
      {"76  F0  76  ", "<ESC>"},
      {"76", "<ESC>"},
      {"5", "<F1>"},
      {"7", "<F12>"},
      {"83", "<F7>"},
      {"E0  14  E0  F0  14  ", "<Ctrl>"},  // row 66, never row 70
      {"E0  11", "<Alt>"},
      {"E0  1", "<F9>"},  // one digit after E0 is padded too
      {"73", "5"},
      {"71", "<Delete>"},  // row 74, not the keypad "." of row 86
      {"4A", "/"},
      {"59", "<Shift>"},
      {"E0", "<UNKNOW>"},
      {"E0  ", "<UNKNOW>"},
      {"", "<UNKNOW>"},
      {"FF", "<UNKNOW>"},
      {"1c", "<UNKNOW>"},  // the table's digits are capitals
      {"F0", "<UNKNOW>"},
  };
  for (const auto& k : cases) EXPECT_EQ(LookupKeyName(t, k.text), k.name) << '"' << k.text << '"';
}

TEST(NameTable, BuildKeyNamesKeepsOneEntryPerKeystroke) {
  const struct {
    std::vector<std::int16_t> codes;
    const char* countText;
    std::vector<std::string> names;
  } cases[] = {
      {{}, " 0", {}},
      {{0x12, 0x1C, 0xF0, 0x1C, 0xF0, 0x12}, " 2", {"<Shift>", "A"}},
      {{0xE0, 0x14, 0xE0, 0xF0, 0x14}, " 3", {"<UNKNOW>", "<Ctrl>", "<UNKNOW>"}},
      {{0x1C, 0xF0, 0x1C, 0x12}, " 2", {"A", "<Shift>"}},
      {{0x05, 0xF0, 0x05}, " 1", {"<F1>"}},
      {{0x1C, 0xF0}, " 1", {"A"}},  // an unfinished break goes with its key
  };
  for (const auto& k : cases) {
    KeyMap keyMap{};
    KeySlot& slot = keyMap[5];
    slot.codes[0] = static_cast<std::int16_t>(k.codes.size());
    for (std::size_t i = 0; i < k.codes.size(); ++i) slot.codes[i + 1] = k.codes[i];
    BuildKeyNames(Built(), keyMap);
    EXPECT_EQ(slot.names[0], k.countText);
    for (std::size_t i = 0; i < k.names.size(); ++i) EXPECT_EQ(slot.names[i + 1], k.names[i]);
    EXPECT_EQ(keyMap[1].names[0], " 0");  // every key is rebuilt
    EXPECT_EQ(keyMap[85].names[0], "");   // slots past 84 are not
  }
}

TEST(NameTable, BuildKeyNamesStaysInsideTheLists) {
  KeyMap keyMap{};
  KeySlot& many = keyMap[1];  // 40 makes without breaks: more names than the list holds
  many.codes[0] = 40;
  for (int i = 1; i <= 40; ++i) many.codes[i] = 0x1C;
  KeySlot& wild = keyMap[2];  // counts a damaged key map file could give
  wild.codes[0] = 255;
  KeySlot& negative = keyMap[3];
  negative.codes[0] = -4;
  BuildKeyNames(Built(), keyMap);
  EXPECT_EQ(many.names[0], " 30");
  EXPECT_EQ(many.names[30], "A");
  EXPECT_EQ(wild.names[0], " 30");
  EXPECT_EQ(negative.names[0], " 0");

  // A count above 64 names the 64 codes a key holds, not the entries after them.
  KeySlot& over = keyMap[4];
  over.codes[0] = 200;
  for (int i = 0; i < 21; ++i) {
    over.codes[3 * i + 1] = 0x16;
    over.codes[3 * i + 2] = 0xF0;
    over.codes[3 * i + 3] = 0x16;
  }
  over.codes[64] = 0x16;
  for (int i = 65; i <= 70; ++i) over.codes[i] = 0x1C;
  BuildKeyNames(Built(), keyMap);
  EXPECT_EQ(over.names[0], " 22");
  EXPECT_EQ(over.names[22], "1");
  EXPECT_EQ(over.names[23], "");
}

}  // namespace
}  // namespace tq780::layout
