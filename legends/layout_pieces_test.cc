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

  const std::vector<LegendPiece> pieces = LegendPieces(shop);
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
  }
  for (auto [column, row] : {std::pair{0, 1}, {1, 2}, {2, 1}, {2, 2}}) {
    EXPECT_FALSE(at(column, row)) << column << "," << row;
  }
}

}  // namespace
}  // namespace tq780::legends
