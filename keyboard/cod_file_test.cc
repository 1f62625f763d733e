/*
 * Checks the COD parser on texts built in memory, then the four data files. The parser tests first
 * fill the table with 99, so a refusal that wrote anything shows up. The data tests load files
 * from TQ780_DATA_DIR through ReadData and look characters up as pairs, attribute at 2 * ch and
 * code at 2 * ch + 1. One compares chosen characters with their expected keys; the other sweeps
 * all 128 characters for values in range and for two characters on the same key and modifier.
 */
#include "keyboard/cod_file.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace tq780::keyboard {
namespace {

// Each item ends in a comma, the last one too, so text appended after it starts a new item.
std::string Numbers(int count, const std::string& each = "0") {
  std::string text;
  for (int i = 0; i < count; ++i) text += each + ",";
  return text;
}

// The 6 numbers and 249 zeros make 255, so the 9 lands at index 255 and fills the table; the words
// behind it would be refused if they were read.
TEST(CodFileTest, ReadsDecimalAndHexAcrossAnySeparators) {
  // 6 numbers in every form, then the rest; after the 256th anything may follow.
  const std::string text =
      "28,&H1C  -1\t&hffff\r\n+5\n&H7fff, " + Numbers(249, "&H0") + "9 not read: x,y";
  CodTable table;
  table.fill(99);
  std::string problem;
  ASSERT_EQ(ParseCod(text, &table, &problem), CodError::kNone) << problem;
  EXPECT_EQ(table[0], 28);
  EXPECT_EQ(table[1], 28);
  EXPECT_EQ(table[2], -1);
  EXPECT_EQ(table[3], -1);  // &HFFFF is the 16-bit pattern of -1
  EXPECT_EQ(table[4], 5);
  EXPECT_EQ(table[5], 0x7FFF);
  EXPECT_EQ(table[6], 0);
  EXPECT_EQ(table[255], 9);
}

TEST(CodFileTest, RefusesShortFilesAndItemsThatAreNoNumber) {
  struct Case {
    std::string text;
    CodError error;
  };
  // The rows with a bad item in the middle hold 261 items, 10 before it and 250 after, so a parser
  // that merely skipped it would still find 256 numbers and fail the test.
  const Case cases[] = {
      {"", CodError::kShort},
      {Numbers(255), CodError::kShort},
      {Numbers(255) + ",,, \n", CodError::kShort},
      {Numbers(10) + "12x," + Numbers(250), CodError::kNotANumber},
      {Numbers(10) + "FF," + Numbers(250), CodError::kNotANumber},  // hex needs &H
      {Numbers(10) + "&H," + Numbers(250), CodError::kNotANumber},
      {Numbers(10) + "1.5," + Numbers(250), CodError::kNotANumber},
      {Numbers(10) + "32768," + Numbers(250), CodError::kNotANumber},
      {Numbers(10) + "-32769," + Numbers(250), CodError::kNotANumber},
      {Numbers(10) + "&H10000," + Numbers(250), CodError::kNotANumber},
      {Numbers(10) + std::string(100000, '7'), CodError::kNotANumber},
  };
  for (const auto& k : cases) {
    // Cut to 40 characters because one case is over 100000 long.
    SCOPED_TRACE(k.text.substr(0, 40));
    CodTable table;
    table.fill(99);
    std::string problem;
    EXPECT_EQ(ParseCod(k.text, &table, &problem), k.error);
    EXPECT_FALSE(problem.empty());
    for (const auto v : table) ASSERT_EQ(v, 99);  // untouched
  }
  // The edges of the range are numbers.
  CodTable table;
  std::string problem;
  EXPECT_EQ(ParseCod("-32768 32767 " + Numbers(254), &table, &problem), CodError::kNone);
  EXPECT_EQ(table[0], -32768);
  EXPECT_EQ(table[1], 32767);
}

// ASSERT_TRUE cannot be used in a function that returns a value, so a failed read is recorded and
// the zeroed table still goes back to the caller.
CodTable ReadData(const std::string& name) {
  CodTable table{};
  std::string status;
  EXPECT_TRUE(ReadCodFile(std::string(TQ780_DATA_DIR) + "/" + name, &table, &status)) << status;
  return table;
}

// Attribute 0 no modifier, 1 Shift, 2 AltGr; codes are set-2 make codes.
TEST(CodFileTest, DataFilesFollowTheirLayouts) {
  struct Case {
    const char* file;
    char ch;
    int attribute;
    int code;
  };
  const Case cases[] = {
      {"TQ780-US.COD", 'A', 1, 0x1C},
      {"TQ780-US.COD", 'a', 0, 0x1C},
      {"TQ780-US.COD", '1', 0, 0x16},
      {"TQ780-US.COD", '@', 1, 0x1E},
      {"TQ780-US.COD", 'z', 0, 0x1A},
      {"TQ780-US.COD", 'y', 0, 0x35},
      {"TQ780-US.COD", '^', 1, 0x36},
      {"TQ780-US.COD", '\\', 0, 0x5D},
      {"TQ780-US.COD", ' ', 0, 0x29},
      {"TQ780-US.COD", '\r', 0, 0x5A},
      {"TQ780-US.COD", '\0', 0, 0},
      {"TQ780-US.COD", '\x7F', 0, 0},
      // German: y and z swap, @ on AltGr+Q, the ISO key left of Enter types #.
      {"TQ780-GR.COD", 'A', 1, 0x1C},
      {"TQ780-GR.COD", 'a', 0, 0x1C},
      {"TQ780-GR.COD", '1', 0, 0x16},
      {"TQ780-GR.COD", '@', 2, 0x15},
      {"TQ780-GR.COD", 'z', 0, 0x35},
      {"TQ780-GR.COD", 'y', 0, 0x1A},
      {"TQ780-GR.COD", 'Z', 1, 0x35},
      {"TQ780-GR.COD", '#', 0, 0x5D},
      {"TQ780-GR.COD", '<', 0, 0x61},
      {"TQ780-GR.COD", '~', 2, 0x5B},
      // French: a/q and z/w swap, m beside l, digits shifted, @ on AltGr+0.
      {"TQ780-FR.COD", 'A', 1, 0x15},
      {"TQ780-FR.COD", 'a', 0, 0x15},
      {"TQ780-FR.COD", 'q', 0, 0x1C},
      {"TQ780-FR.COD", 'z', 0, 0x1D},
      {"TQ780-FR.COD", 'w', 0, 0x1A},
      {"TQ780-FR.COD", 'm', 0, 0x4C},
      {"TQ780-FR.COD", '1', 1, 0x16},
      {"TQ780-FR.COD", '0', 1, 0x45},
      {"TQ780-FR.COD", '@', 2, 0x45},
      {"TQ780-FR.COD", '&', 0, 0x16},
      {"TQ780-FR.COD", '^', 2, 0x46},  // AltGr+9 types it at once; the ^ key is dead
      // Spanish: @ on AltGr+2, # on AltGr+3, \ on AltGr left of 1.
      {"TQ780-SP.COD", 'A', 1, 0x1C},
      {"TQ780-SP.COD", 'a', 0, 0x1C},
      {"TQ780-SP.COD", '1', 0, 0x16},
      {"TQ780-SP.COD", '@', 2, 0x1E},
      {"TQ780-SP.COD", 'z', 0, 0x1A},
      {"TQ780-SP.COD", '#', 2, 0x26},
      {"TQ780-SP.COD", '\\', 2, 0x0E},
      {"TQ780-SP.COD", '?', 1, 0x4E},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.file) + " character " + std::to_string(k.ch));
    const CodTable table = ReadData(k.file);
    // 'A' is 65, so its attribute is at 130 and its code at 131; '\x7F' uses the last two slots,
    // 254 and 255.
    EXPECT_EQ(table[2 * k.ch], k.attribute);
    EXPECT_EQ(table[2 * k.ch + 1], k.code);
  }
}

TEST(CodFileTest, DataFilesTypeEveryPrintableCharacterOnADistinctKey) {
  for (const char* file : {"TQ780-US.COD", "TQ780-GR.COD", "TQ780-FR.COD", "TQ780-SP.COD"}) {
    SCOPED_TRACE(file);
    const CodTable table = ReadData(file);
    // Holds attribute and code together, since one key may type several characters: in the US
    // table 'a' as (0, 0x1C) and 'A' as (1, 0x1C) do not clash.
    std::set<std::pair<int, int>> used;
    for (int ch = 0; ch < 128; ++ch) {
      const int attribute = table[2 * ch], code = table[2 * ch + 1];
      EXPECT_TRUE(attribute >= 0 && attribute <= 2) << ch;
      EXPECT_TRUE(code >= 0 && code < 0x84) << ch;
      if (ch >= 32 && ch < 127) {
        EXPECT_NE(code, 0) << "no key types " << static_cast<char>(ch);
      }
      // Code 0 means that no key types the character; it stays out of the set because several
      // characters may share it.
      if (code == 0) {
        EXPECT_EQ(attribute, 0) << ch;
        continue;
      }
      EXPECT_TRUE(used.insert({attribute, code}).second) << "two characters on one key: " << ch;
    }
  }
}

}  // namespace
}  // namespace tq780::keyboard
