/*
 * Checks the layout file from both sides: texts against the layout they must give, faulty texts
 * against the exact message with line and column, a layout against the exact text written for it,
 * and round trips that must lose nothing. The last test sends a binary key table through the text
 * form and compares bytes. A change to the wording of a message or to the order of written fields
 * shows up here as a failure.
 */
#include "layout/layout_file.h"

#include <gtest/gtest.h>

#include "layout/files.h"
#include "layout/key_table.h"

namespace tq780::layout {
namespace {

// Gives the message for a text and drops the layout. The expected messages begin with the file
// name passed here.
std::string Error(const std::string& text) {
  Layout layout;
  return ReadLayoutText(text, "keys.toml", &layout);
}

const char kHeader[] = "format = \"tq780-layout 1\"\n";

TEST(LayoutFile, ReadsTheDocumentedExample) {
  const std::string text = std::string(kHeader) + R"(codepage = "cp950"
[settings]
buzzer = true
delay = 20
msr-sentinels = true
msr-cr = false
type = "german"
[[key]]
number = 5
label = "Tax"
text = "TAX{Enter}"
block = "2x1"
[[key]]
number = 7
codes = "12 1c F0 1C F0 12"
)";
  Layout layout;
  ASSERT_EQ(ReadLayoutText(text, "keys.toml", &layout), "");
  EXPECT_EQ(layout.codepage, "cp950");
  // In the order of the struct: buzzer, delay, msr_sentinels, msr_cr, type.
  EXPECT_EQ(layout.settings, (Settings{true, 20, true, false, KeyboardType::kGerman}));
  EXPECT_EQ(layout.key(5).label, "Tax");
  EXPECT_EQ(layout.key(5).block, Block::k2x1);
  // The block's codes are sent by its master, the key to the right (12).
  EXPECT_TRUE(layout.key(5).codes.empty());
  // Each capital takes six codes (Shift down, key down, two for key up, two for Shift up) and
  // Enter three: 3 * 6 + 3 = 21.
  EXPECT_EQ(layout.key(12).codes.size(), 21u);
  EXPECT_EQ(layout.key(7).label, "7");
  // The file has one byte as 1c in lower case; both cases are read alike.
  EXPECT_EQ(layout.key(7).codes, (std::vector<uint8_t>{0x12, 0x1C, 0xF0, 0x1C, 0xF0, 0x12}));
  EXPECT_TRUE(IsDefaultKey(layout.key(6), 6));
  // A file with the format line alone is 84 default keys and no settings.
  ASSERT_EQ(ReadLayoutText(kHeader, "keys.toml", &layout), "");
  // The same object is read into twice, so this also shows that nothing of the first file remains.
  EXPECT_EQ(layout, Layout());
}

TEST(LayoutFile, ErrorsNameTheFileTheLineAndTheKey) {
  const std::string h = kHeader;
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"", "keys.toml: no format line (format = \"tq780-layout 1\")"},
      {"format = \"tq780-layout 2\"\n",
       "keys.toml:1:10: not a layout of format \"tq780-layout 1\""},
      {h + "[[key]]\nnumber = 5\ntext = \"TAX{Entr}\"\n",
       "keys.toml:4:8: key 5: text, column 4: unknown key name {Entr}; did you mean {Enter}?"},
      {h + "[[key]]\nnumber = 5\ntext = \"" + std::string(22, 'a') + "\"\n",
       "keys.toml:4:8: key 5: text, column 22: more than 64 codes"},
      {h + "[[key]]\nnumber = 5\ntext = \"a\"\ncodes = \"1C\"\n",
       "keys.toml:5:9: key 5: both text and codes"},
      {h + "[[key]]\nnumber = 5\ncodes = \"1C 123\"\n",
       "keys.toml:4:9: key 5: codes, column 4: \"123\" is not a byte in hexadecimal"},
      {h + "[[key]]\nnumber = 85\n", "keys.toml:3:10: number must be a whole number from 1 to 84"},
      {h + "[[key]]\nlabel = \"x\"\n", "keys.toml:2:1: a [[key]] without its number"},
      {h + "[[key]]\nnumber = 5\n[[key]]\nnumber = 5\n", "keys.toml:5:10: key 5: listed twice"},
      {h + "[[key]]\nnumber = 5\ncolour = \"red\"\n",
       "keys.toml:4:1: key 5: unknown field \"colour\""},
      {h + "[[key]]\nnumber = 5\nlabel = 5\n", "keys.toml:4:9: key 5: label must be a string"},
      {h + "[[key]]\nnumber = 84\nblock = \"2x2\"\n",
       "keys.toml:4:9: key 84: key 84 is a 2x2 block that reaches past the keyboard"},
      {h + "[[key]]\nnumber = 5\nblock = \"3x1\"\n",
       "keys.toml:4:9: key 5: block must be \"1x1\", \"2x1\", \"1x2\" or \"2x2\""},
      {h + "[settings]\ndelay = 64\n", "keys.toml:3:9: delay must be a whole number from 0 to 63"},
      {h + "[settings]\ntype = \"dutch\"\n",
       "keys.toml:3:8: type must be \"us\", \"german\", \"french\" or \"spanish\""},
      {h + "[settings]\nbuzzer = 1\n", "keys.toml:3:10: buzzer must be true or false"},
      {h + "[settings]\nspeed = 1\n", "keys.toml:3:1: unknown setting \"speed\""},
      {h + "codepage = \"utf-8\"\n",
       "keys.toml:2:12: codepage must be \"cp1252\", \"cp950\" or \"cp936\""},
      {h + "name = \"x\"\n", "keys.toml:2:1: unknown field \"name\""},
      // A quote left open, in words: not the parser's grammar.
      {h + "[[key]]\nnumber = 5\nlabel = \"TAX\ntext = \"TAX{Enter}\"\n",
       "keys.toml:4:13: a text in quotes is not closed: end it with a quote on the same line"},
      {h + "[[key]]\nnumber = 5\nlabel = 'TAX  # a mark, not a comment\n",
       "keys.toml:4:38: a text in quotes is not closed: end it with a quote on the same line"},
  };
  for (const Case& c : cases) EXPECT_EQ(Error(c.text), c.error) << c.text;
  // What the parser finds wrong carries its place too.
  EXPECT_EQ(Error(h + "[[key]\n").rfind("keys.toml:2:", 0), 0u) << Error(h + "[[key]\n");
}

TEST(LayoutFile, WritesCodesWithStrokeNamesAndOnlyKeysThatAreNotDefault) {
  Layout layout;
  // Zero is a value like any other here: the setting is present and must be written.
  layout.settings.delay = 0;
  // Holds both a quote and a line break, which have to come out escaped on one line.
  layout.key(5).label = "Tax \"1\"\nline";
  layout.key(5).codes = {0x12, 0x2C, 0xF0, 0x2C, 0xF0, 0x12, 0xE0, 0x75, 0xE0, 0xF0, 0x75};
  layout.key(5).block = Block::k2x1;
  // An empty label differs from the default "9", so the key is listed although it has nothing
  // else.
  layout.key(9).label = "";
  EXPECT_EQ(WriteLayoutText(layout),
            "format = \"tq780-layout 1\"\n"
            "codepage = \"cp1252\"\n"
            "\n[settings]\n"
            "delay = 0\n"
            "\n[[key]]\nnumber = 5\n"
            "label = \"Tax \\\"1\\\"\\nline\"\n"
            "codes = \"12 2C F0 2C F0 12 E0 75 E0 F0 75\"  # <Shift> T <UNKNOW> <Up> <UNKNOW>\n"
            "block = \"2x1\"\n"
            "\n[[key]]\nnumber = 9\nlabel = \"\"\n"
            // Listed, so that key 5's codes stay on key 5 (which the block sends empty).
            "\n[[key]]\nnumber = 12\nlabel = \"12\"\n");
  Layout back;
  ASSERT_EQ(ReadLayoutText(WriteLayoutText(layout), "k.toml", &back), "");
  // Compares everything, including that key 5 kept its codes and key 12 got none.
  EXPECT_EQ(back, layout);
}

// A key table as the tool leaves one: labels in the code page, some that it cannot read
// back exactly, merged keys with codes on covered keys.
std::vector<uint8_t> ToolLikeKeyTable(const CodePage& page, const std::string& foreign) {
  Layout layout;
  // Only buzzer and delay are set, since a record has no field for the other three and they would
  // not come back. Delay 10 is stored as speed 63 - 10 = 53.
  layout.settings = {false, 10, {}, {}, {}};
  layout.key(1).block = Block::k1x2;
  layout.key(2).codes = {0x16, 0xF0, 0x16};
  layout.key(1).codes = {0x1C, 0xF0, 0x1C};
  layout.key(30).block = Block::k2x2;
  // The break becomes CR LF in the table, so these 9 characters take 10 bytes.
  layout.key(30).label = "Total\nTTL";
  // Key 37 is the master of the block on key 30, seven numbers on, as key 15 is for key 8.
  layout.key(37).codes = {0x5A, 0xF0, 0x5A};
  // 21 characters fill the label field exactly, so it has no NUL at its end.
  layout.key(40).label = "ABCDEFGHIJKLMNOPQRSTU";
  // Must come back empty and not as the default "41".
  layout.key(41).label = "";
  KeyFileRecord record;
  // EXPECT and not ASSERT, because gtest allows ASSERT only in functions that return void.
  EXPECT_EQ(LayoutToRecord(layout, page, &record), "");
  // Index 50 is key 51. The bytes go straight into the record, since a label in a Layout is text
  // and would be converted with page on its way there.
  record.Keys[50].KeyLabel = LabelField(foreign);
  return RecordBytes(record);
}

TEST(LayoutFile, CodesOnABlocksTopLeftKeyAreTheBlocksUnlessTheMasterIsListed) {
  const std::string block = std::string(kHeader) + R"([[key]]
number = 8
codes = "1C F0 1C"
block = "2x2"
)";
  Layout layout;
  ASSERT_EQ(ReadLayoutText(block, "keys.toml", &layout), "");
  EXPECT_TRUE(layout.key(8).codes.empty());
  // The master of a 2x2 block on key 8 is key 15, which the file does not mention, so the codes
  // moved there.
  EXPECT_EQ(layout.key(15).codes, (std::vector<uint8_t>{0x1C, 0xF0, 0x1C}));

  // Listed, the master keeps what the file gives it, and codes left on the top-left key
  // (which goes out empty) come back there through a written file.
  ASSERT_EQ(ReadLayoutText(block + "[[key]]\nnumber = 15\n", "keys.toml", &layout), "");
  EXPECT_EQ(layout.key(8).codes, (std::vector<uint8_t>{0x1C, 0xF0, 0x1C}));
  EXPECT_TRUE(layout.key(15).codes.empty());
  Layout back;
  ASSERT_EQ(ReadLayoutText(WriteLayoutText(layout), "k.toml", &back), "");
  // Key 15 is default in this layout, so the two are equal only if the writer lists it all the
  // same.
  EXPECT_EQ(back, layout);
}

TEST(LayoutFile, AKeyTableGoesThroughTheLayoutFileByteForByte) {
  // Each foreign label is read with the page beside it. The last one fills all 21 bytes of the
  // field and ends in the middle of a two-byte character.
  struct Case {
    const char* page;
    std::string foreign;  // bytes another code page wrote
  } cases[] = {{"cp1252", "\x81\x40\x8d\x41"},
               {"cp950", "Caf\xe9"},
               {"cp936", "\xb0\xb4\xbc\xfc"},
               {"cp950",
                "\xab\xf6\xc1\xe4\xa4\xa4\xa4\xe5\xa4\xa4\xa4\xe5\xa4\xa4\xa4\xe5\xa4\xa4"
                "\xa4\xe5\xab"}};
  for (const Case& c : cases) {
    const CodePage page(c.page);
    const std::vector<uint8_t> bytes = ToolLikeKeyTable(page, c.foreign);
    const ReadResult read = ReadKeyTable(bytes, "k.bin", page);
    ASSERT_TRUE(read.ok()) << read.error;
    // From here only the text carries the layout, so bytes that a label's text cannot give back
    // have to travel as label-bytes.
    const std::string text = WriteLayoutText(read.layout);
    Layout back;
    ASSERT_EQ(ReadLayoutText(text, "k.toml", &back), "");
    std::vector<uint8_t> again;
    // Uses the same page as the reading above; with another one, unchanged text could be written
    // as different bytes.
    const WriteResult written = WriteKeyTable(back, "k.bin", page, &again);
    ASSERT_TRUE(written.ok()) << written.error;
    // No warnings either: the writer had nothing to report about any label or key.
    EXPECT_TRUE(written.warnings.empty());
    EXPECT_EQ(again, bytes) << c.page << "\n" << text;
  }
}

}  // namespace
}  // namespace tq780::layout
