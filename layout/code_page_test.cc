/*
 * Checks label conversion in both directions against fixed byte strings, then the edges: a cut at
 * the byte limit, characters the page lacks, broken input and the names accepted.
 */
#include "layout/code_page.h"

#include <gtest/gtest.h>

namespace tq780::layout {
namespace {

TEST(CodePage, BytesOfEachCodePage) {
  // The euro case splits its bytes into two literals because a hex escape takes in every hex digit
  // that follows, and the 5 would become part of it.
  struct Case {
    const char* page;
    std::string text, bytes;
  } cases[] = {
      {"cp1252", "Caf\u00e9", "Caf\xe9"},
      {"1252", "\u20ac5",
       "\x80"
       "5"},
      {"CP950", "按鍵", "\xab\xf6\xc1\xe4"},
      {"cp936", "按键", "\xb0\xb4\xbc\xfc"},
      {"GBK", "A按", "A\xb0\xb4"},
  };
  for (const Case& c : cases) {
    CodePage page(c.page);
    ASSERT_TRUE(page.valid()) << c.page;
    EXPECT_EQ(page.Encode(c.text, 21), c.bytes) << c.page;
    EXPECT_EQ(page.EncodeLossy(c.text, 21), c.bytes) << c.page;
    EXPECT_EQ(page.Decode(c.bytes), c.text) << c.page;
  }
}

TEST(CodePage, CutFallsBetweenCharacters) {
  CodePage big5("cp950");
  const std::string eleven = "按鍵定義表按鍵定義表按";
  // Eleven characters of 2 bytes need 22, so ten are kept and one byte stays unused. Ten and a
  // one-byte letter fill 21 exactly.
  EXPECT_EQ(big5.Encode(eleven, 21)->size(), 20u);
  EXPECT_EQ(big5.EncodeLossy(eleven, 21).size(), 20u);
  EXPECT_EQ(big5.Decode(*big5.Encode(eleven, 21)), "按鍵定義表按鍵定義表");
  EXPECT_EQ(big5.Encode("按鍵定義表按鍵定義表A", 21)->size(), 21u);
}

TEST(CodePage, ACharacterOutsideTheCodePageIsRefusedOrAQuestionMark) {
  CodePage latin("cp1252");
  std::string bad;
  EXPECT_EQ(latin.Encode("a按b", 21, &bad), std::nullopt);
  EXPECT_EQ(bad, "按");
  // Also beyond the cut: the whole label is what was asked for.
  EXPECT_EQ(latin.Encode("abcdefghijklmnopqrstuvwxyz按", 21), std::nullopt);
  EXPECT_EQ(latin.EncodeLossy("a按b", 21), "a?b");
  // No UTF-8 at all.
  EXPECT_EQ(latin.Encode("a\xff", 21), std::nullopt);
}

TEST(CodePage, BrokenBytesDecodeToReplacement) {
  EXPECT_EQ(CodePage("cp950").Decode("AB\xab"), "AB\ufffd");
  // GBK's 0x81 lead byte and cp1252's unassigned 0x8D.
  EXPECT_EQ(CodePage("cp1252").Decode("\x81\x8d"), "\ufffd\ufffd");
  // A lead byte with nothing after it gives one replacement character.
  EXPECT_EQ(CodePage("cp950").Decode("\xe9"), "\ufffd");
}

TEST(CodePage, NamesOfALayoutFile) {
  EXPECT_FALSE(CodePage("NO-SUCH-PAGE").valid());
  EXPECT_EQ(LayoutCodePage("CP950")->name(), "CP950");
  EXPECT_EQ(LayoutCodePageName(*LayoutCodePage("cp936")), "cp936");
  EXPECT_EQ(LayoutCodePage("utf-8"), std::nullopt);
  // The converter may know this name, but only the three canonical names are compared, and "GBK"
  // is not turned into "CP936".
  EXPECT_EQ(LayoutCodePage("gbk"), std::nullopt);
}

}  // namespace
}  // namespace tq780::layout
