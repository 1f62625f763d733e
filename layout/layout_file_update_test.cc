/*
 * Checks that saving a layout into its own text changes only what it must. Each test reads a text,
 * changes the Layout in memory, updates the text and compares the result or the reported losses.
 * The texts cover edits in place, changes that cost a comment or a text form, the fallback to a
 * new file, and codes kept on a block's top-left key.
 */
#include "layout/layout_file_update.h"

#include <gtest/gtest.h>

#include "layout/layout_file.h"
#include "layout/text_codes.h"

namespace tq780::layout {
namespace {

// Key 5 has a handwritten comment behind its text, key 6 one that equals the generated stroke name
// of its codes, and key 9 one behind its block. The tests rely on these differences.
const std::string kHandWritten =
    "# The shop's till keyboard.\n"
    "format = \"tq780-layout 1\"\n"
    "\n"
    "[settings]\n"
    "buzzer = true  # the cashiers want to hear it\n"
    "\n"
    "# Sums\n"
    "[[key]]\n"
    "number = 5\n"
    "label = \"Tax\"\n"
    "text = \"TAX{Enter}\"  # as the till reads it\n"
    "\n"
    "[[key]]\n"
    "number = 6\n"
    "label = \"Void\"\n"
    "codes = \"1C F0 1C\"  # A\n"
    "\n"
    "[[key]]\n"
    "number = 9\n"
    "label = \"Total\"\n"
    "block = \"1x2\"  # a tall key\n"
    "text = \"T\"\n";

// A failed read is reported but does not stop the test; the layout is returned as it then stands.
Layout Read(const std::string& text) {
  Layout layout;
  const std::string error = ReadLayoutText(text, "shop.toml", &layout);
  EXPECT_EQ(error, "");
  return layout;
}

std::vector<uint8_t> Codes(const char* text) { return CompileText(text).codes; }

TEST(LayoutFileUpdate, KeepsWhatDidNotChangeAndWritesChangesInPlace) {
  const Layout read = Read(kHandWritten);
  // With no change the text must come back byte for byte.
  EXPECT_EQ(UpdateLayoutText(kHandWritten, read, read).text, kHandWritten);

  Layout now = read;
  now.key(6).label = "Void \"Item\"";
  // The codes line becomes a text line, and its "# A" goes unreported because it only named the
  // old codes.
  now.key(6).codes = Codes("VOID{Enter}");
  // Key 20 is not in the file, so it must be appended as a table of its own with its default label
  // "20".
  now.key(20).codes = Codes("ab");
  now.settings.buzzer = false;
  const LayoutTextUpdate update = UpdateLayoutText(kHandWritten, read, now);
  EXPECT_TRUE(update.lost.empty());
  const std::string expected =
      "# The shop's till keyboard.\n"
      "format = \"tq780-layout 1\"\n"
      "\n"
      "[settings]\n"
      "buzzer = false  # the cashiers want to hear it\n"
      "\n"
      "# Sums\n"
      "[[key]]\n"
      "number = 5\n"
      "label = \"Tax\"\n"
      "text = \"TAX{Enter}\"  # as the till reads it\n"
      "\n"
      "[[key]]\n"
      "number = 6\n"
      "label = \"Void \\\"Item\\\"\"\n"
      "text = \"VOID{Enter}\"\n"
      "\n"
      "[[key]]\n"
      "number = 9\n"
      "label = \"Total\"\n"
      "block = \"1x2\"  # a tall key\n"
      "text = \"T\"\n"
      "\n"
      "[[key]]\n"
      "number = 20\n"
      "label = \"20\"\n"
      "text = \"ab\"\n";
  EXPECT_EQ(update.text, expected);
}

TEST(LayoutFileUpdate, SaysWhatItCannotKeep) {
  const Layout read = Read(kHandWritten);
  Layout now = read;
  // A Shift never let go has no text form; the split block's comment goes with its line.
  now.key(5).codes = {0x12, 0x1C, 0xF0, 0x1C};
  // 1x1 needs no block line, so the line is removed together with its comment.
  now.key(9).block = Block::k1x1;
  const LayoutTextUpdate update = UpdateLayoutText(kHandWritten, read, now);
  EXPECT_EQ(update.lost,
            (std::vector<std::string>{"key 5: its new codes have no text form: written as codes",
                                      "key 9: the comment after its block"}));
  // The handwritten comment stays, and the stroke names of the new codes are left out beside it.
  EXPECT_NE(update.text.find("codes = \"12 1C F0 1C\"  # as the till reads it\n"),
            std::string::npos)
      << update.text;
  EXPECT_EQ(update.text.find("block"), std::string::npos) << update.text;
  EXPECT_NE(update.text.find("# Sums\n"), std::string::npos);

  // Keys written as inline tables cannot be edited line by line: the file is written anew.
  const std::string inline_keys =
      "format = \"tq780-layout 1\"  # mine\nkey = [{number = 5, label = \"Tax\"}]\n";
  Layout changed = Read(inline_keys);
  const Layout before = changed;
  changed.key(5).label = "VAT";
  const LayoutTextUpdate anew = UpdateLayoutText(inline_keys, before, changed);
  // The "# mine" comment and any change to single lines are covered by one item about the whole
  // file.
  ASSERT_EQ(anew.lost.size(), 1u);
  EXPECT_EQ(anew.text, WriteLayoutText(changed));
}

TEST(LayoutFileUpdate, CodesOfAnUnlistedMasterStayOnTheTopLeftKey) {
  // Keys 1 and 8 side by side: the master is 8, the codes are written on 1.
  const std::string text =
      "format = \"tq780-layout 1\"\n[[key]]\nnumber = 1\nblock = \"2x1\"\ntext = \"x\"  # ok\n";
  const Layout read = Read(text);
  Layout now = read;
  // Key 8 has no table, yet the change must land in the text line of key 1 and must not add a
  // [[key]] for 8.
  now.key(8).codes = Codes("y");
  const LayoutTextUpdate update = UpdateLayoutText(text, read, now);
  EXPECT_TRUE(update.lost.empty());
  EXPECT_EQ(
      update.text,
      "format = \"tq780-layout 1\"\n[[key]]\nnumber = 1\nblock = \"2x1\"\ntext = \"y\"  # ok\n");
}

}  // namespace
}  // namespace tq780::layout
