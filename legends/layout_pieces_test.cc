#include "legends/layout_pieces.h"

#include <gtest/gtest.h>

namespace tq780::legends {
namespace {

TEST(LegendPieces, OnePiecePerKeyOrBlockWithItsLabel) {
  layout::Layout shop;
  shop.key(9).block = layout::Block::k2x2;  // over 9, 10, 16 and 17
  shop.key(9).label = "Total";
  shop.key(1).block = layout::Block::k1x2;  // over 1 and 2
  shop.key(2).label = "hidden";             // under the block: not printed
  shop.key(78).block = layout::Block::k2x1;
  shop.key(78).label = "";
  shop.key(40).label = "Cash && Carry";

  std::vector<std::string> warnings;
  const std::vector<LegendPiece> pieces =
      LegendPieces(shop, *layout::LayoutCodePage("cp1252"), &warnings);
  EXPECT_TRUE(warnings.empty());
  ASSERT_EQ(pieces.size(), 84u - 3 - 1);
  auto at = [&](int column, int row) -> const LegendPiece* {
    for (const LegendPiece& p : pieces) {
      if (p.column == column && p.row == row) return &p;
    }
    return nullptr;
  };
  struct Expected {
    int column, row, wide, high;
    const char* label;
    bool numbered;
  };
  const Expected expected[] = {
      {1, 1, 2, 2, "Total", false},         {0, 0, 1, 2, "1", true},  {0, 2, 1, 1, "3", true},
      {5, 4, 1, 1, "Cash && Carry", false}, {11, 0, 1, 1, "", false}, {11, 6, 1, 1, "84", true},
  };
  for (const Expected& e : expected) {
    const LegendPiece* p = at(e.column, e.row);
    ASSERT_TRUE(p) << e.label;
    EXPECT_EQ(p->units_wide, e.wide) << e.label;
    EXPECT_EQ(p->units_high, e.high) << e.label;
    EXPECT_EQ(p->label, e.label);
    EXPECT_EQ(p->numbered, e.numbered) << e.label;
    EXPECT_EQ(p->key, e.column * 7 + e.row + 1) << e.label;
  }
  for (auto [column, row] : {std::pair{0, 1}, {1, 2}, {2, 1}, {2, 2}}) {
    EXPECT_FALSE(at(column, row)) << column << "," << row;
  }
}

TEST(LegendPieces, ALabelIsPrintedAsAKeyTableKeepsIt) {
  const std::string bytes = "what a key table holds (21 bytes in ";
  const std::string characters = "the most a key table holds (21 characters; ";
  const struct {
    const char* codepage;
    std::string label;
    std::string printed;
    std::string why;  // the warning's reason, "" for none
  } cases[] = {
      {"cp1252", "Subtotal before the discount", "Subtotal before the d", bytes + "cp1252)"},
      {"cp1252", std::string(21, 'W'), std::string(21, 'W'), ""},
      {"cp1252", "Caf\u00e9 cr\u00e8me br\u00fbl\u00e9e du jour",
       "Caf\u00e9 cr\u00e8me br\u00fbl\u00e9e du ", bytes + "cp1252)"},
      // Two bytes a character: ten fit, the eleventh does not.
      {"cp950", "\u78ba\u8a8d\u78ba\u8a8d\u78ba\u8a8d\u78ba\u8a8d\u78ba\u8a8d",
       "\u78ba\u8a8d\u78ba\u8a8d\u78ba\u8a8d\u78ba\u8a8d\u78ba\u8a8d", ""},
      {"cp950", "\u78ba\u8a8d\u78ba\u8a8d\u78ba\u8a8d\u78ba\u8a8d\u78ba\u8a8d\u5c0f",
       "\u78ba\u8a8d\u78ba\u8a8d\u78ba\u8a8d\u78ba\u8a8d\u78ba\u8a8d", bytes + "cp950)"},
      // A line break is two bytes in the file (CR LF).
      {"cp1252", "Total amount\nto be paid", "Total amount\nto be p", bytes + "cp1252)"},
      // What the code page cannot hold at all is no key table's: it is printed as typed, but
      // no longer than any key table's 21 bytes can be, one byte a character.
      {"cp1252", "\u5c0f\u8a08 subtotal", "\u5c0f\u8a08 subtotal", ""},
      {"cp1252", "\u5c0f\u8a08 subtotal of the whole sale", "\u5c0f\u8a08 subtotal of the wh",
       characters + "cp1252 cannot hold the label)"},
      {"cp1252", "\u5c0f\u8a08" + std::string(10000, 'x'), "\u5c0f\u8a08" + std::string(19, 'x'),
       characters + "cp1252 cannot hold the label)"},
      // The cut never parts a line break's CR from its LF: the 21st character is the CR.
      {"cp1252", "\u5c0f" + std::string(19, 'x') + "\nend", "\u5c0f" + std::string(19, 'x'),
       characters + "cp1252 cannot hold the label)"},
  };
  for (const auto& c : cases) {
    layout::Layout shop;
    shop.key(5).label = c.label;
    std::vector<std::string> warnings;
    const std::vector<LegendPiece> pieces =
        LegendPieces(shop, *layout::LayoutCodePage(c.codepage), &warnings);
    EXPECT_EQ(pieces[4].label, c.printed) << c.label.substr(0, 40);
    if (!c.why.empty()) {
      ASSERT_EQ(warnings.size(), 1u) << c.label.substr(0, 40);
      EXPECT_EQ(warnings[0], "key 5: the label is cut to \"" + c.printed + "\", " + c.why);
    } else {
      EXPECT_TRUE(warnings.empty()) << c.label.substr(0, 40);
    }
  }
}

}  // namespace
}  // namespace tq780::legends
