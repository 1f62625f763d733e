/*
 * Checks the grid arithmetic first, then the block functions built on it, mostly from tables of
 * cases. The layouts come from WithBlocks, which sets blocks without checking them, so impossible
 * ones can be built too. Many cases sit on the last row or column, where a wrong bound would run
 * into the next column or off the keyboard.
 */
#include "layout/grid.h"

#include <gtest/gtest.h>

#include <vector>

#include "layout/layout.h"

namespace tq780::layout {
namespace {

// Only the named keys change; the keys they cover stay 1x1, and a key listed twice keeps its last
// block.
Layout WithBlocks(std::initializer_list<std::pair<int, Block>> blocks) {
  Layout layout;
  for (auto [key, block] : blocks) layout.key(key).block = block;
  return layout;
}

TEST(Grid, KeysRunDownEachColumn) {
  const struct {
    int number, column, row;
  } cases[] = {{1, 0, 0}, {7, 0, 6}, {8, 1, 0}, {12, 1, 4}, {78, 11, 0}, {84, 11, 6}};
  for (const auto& k : cases) {
    EXPECT_EQ(KeyColumn(k.number), k.column) << "key " << k.number;
    EXPECT_EQ(KeyRow(k.number), k.row) << "key " << k.number;
    EXPECT_EQ(KeyAt(k.column, k.row), k.number) << "key " << k.number;
  }
  // The round trip over every number shows that no two keys share a place.
  for (int n = 1; n <= kKeyCount; ++n) EXPECT_EQ(KeyAt(KeyColumn(n), KeyRow(n)), n);
  EXPECT_EQ(kGridColumns * kGridRows, kKeyCount);
}

TEST(Grid, NoKeyOutsideTheGrid) {
  // Without the bounds check, column 0 row 7 would come out as 7 + 1 = 8, the top key of column 1.
  const struct {
    int column, row;
  } cases[] = {{-1, 0}, {0, -1}, {12, 0}, {0, 7}, {11, 7}, {12, 6}, {-1, -1}};
  for (const auto& k : cases) EXPECT_EQ(KeyAt(k.column, k.row), 0) << k.column << "," << k.row;
}

TEST(Grid, BlockKeysStayOnTheGrid) {
  const struct {
    int top_left;
    Block block;
    std::vector<int> keys;
  } cases[] = {
      {1, Block::k1x1, {1}},
      {1, Block::k2x1, {1, 8}},
      {1, Block::k1x2, {1, 2}},
      {10, Block::k2x2, {10, 11, 17, 18}},
      {76, Block::k2x2, {76, 77, 83, 84}},
      // A block that reaches past the keyboard covers only the keys that are there: never
      // the top key of the next column.
      {7, Block::k1x2, {7}},
      {7, Block::k2x2, {7, 14}},
      {78, Block::k2x1, {78}},
      {84, Block::k2x2, {84}},
      {0, Block::k1x1, {}},
      {85, Block::k2x1, {}},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(BlockKeys(k.top_left, k.block), k.keys)
        << "key " << k.top_left << " " << BlockName(k.block);
  }
}

TEST(Grid, TheMasterIsTheTopRightKey) {
  // Both numbers here are indexes, one below the key number: index 9 is key 10, and 9 + 7 = 16 is
  // key 17.
  const struct {
    int top_left;  // index
    Block block;
    int master;
  } cases[] = {{0, Block::k1x1, 0},
               {0, Block::k1x2, 0},
               {0, Block::k2x1, 7},
               {9, Block::k2x2, 16},
               {75, Block::k2x2, 82}};
  for (const auto& k : cases) {
    EXPECT_EQ(MasterIndex(k.top_left, k.block), k.master)
        << "index " << k.top_left << " " << BlockName(k.block);
  }
}

TEST(Grid, KeyIdsNameTheMasterOfEachBlock) {
  // Keys 1+2 one above the other (master 1, key id 0); 10, 11, 17, 18 a 2x2 block (master
  // 17, key id 16); 5 and 12 side by side (master 12).
  const Layout layout = WithBlocks({{1, Block::k1x2}, {10, Block::k2x2}, {5, Block::k2x1}});
  // KeyIds and CoveredBy are specified only for possible blocks, so the test stops here if the
  // layout is not one.
  ASSERT_FALSE(CheckBlocks(layout));
  const auto ids = KeyIds(layout);
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(ids[1], 0);
  for (int index : {9, 10, 16, 17}) EXPECT_EQ(ids[static_cast<size_t>(index)], 16) << index;
  // Key 5 has index 4, and its right neighbour is 7 further on, so both halves carry 11.
  EXPECT_EQ(ids[4], 11);
  EXPECT_EQ(ids[11], 11);
  EXPECT_EQ(ids[2], -1);
  EXPECT_EQ(ids[3], -1);
  const auto by = CoveredBy(layout);
  EXPECT_EQ(by[1], 1);
  for (int index : {10, 16, 17}) EXPECT_EQ(by[static_cast<size_t>(index)], 10) << index;
  EXPECT_EQ(by[11], 5);
  // Keys 1, 5 and 10 head blocks and key 3 is on its own, so none is covered by another key.
  for (int index : {0, 2, 4, 9}) EXPECT_EQ(by[static_cast<size_t>(index)], 0) << index;
}

// In the overlap case the 2x2 block claims 1, 2, 8 and 9 first, so the fault names key 8, the
// later block. The last case covers 1, 8 and 2, 9, which touch but do not overlap.
TEST(Grid, ImpossibleBlocks) {
  struct Case {
    Layout layout;
    int key;
    const char* message;
  } cases[] = {
      {WithBlocks({{84, Block::k2x2}}), 84, "key 84 is a 2x2 block that reaches past the keyboard"},
      {WithBlocks({{7, Block::k1x2}}), 7, "key 7 is a 1x2 block that reaches past the keyboard"},
      {WithBlocks({{78, Block::k2x1}}), 78, "key 78 is a 2x1 block that reaches past the keyboard"},
      {WithBlocks({{1, Block::k2x2}, {8, Block::k1x2}}), 8,
       "key 8 is a 1x2 block over key 8, which is in the block of key 1"},
      {WithBlocks({{1, Block::k2x1}, {2, Block::k2x1}}), 0, nullptr},
  };
  for (const Case& c : cases) {
    const BlockFault fault = CheckBlocks(c.layout);
    EXPECT_EQ(fault.key_number, c.key);
    if (c.message) {
      EXPECT_EQ(fault.message, c.message);
    }
  }
  // The last rows and columns take blocks that fit.
  EXPECT_FALSE(CheckBlocks(WithBlocks({{76, Block::k2x2}, {6, Block::k1x2}, {71, Block::k2x1}})));
}

TEST(Grid, ABlockPastTheBottomRowTakesNothingOfTheNextColumn) {
  // These layouts would fail CheckBlocks; they go straight to the tables to show that clipping
  // holds there too. Rows past the bottom of 7 and 14 would otherwise land on 8, 15 and 22.
  for (const Layout& layout : {WithBlocks({{7, Block::k1x2}}), WithBlocks({{14, Block::k2x2}})}) {
    const auto by = CoveredBy(layout);
    const auto ids = KeyIds(layout);
    for (int n : {8, 15, 22}) {
      EXPECT_EQ(by[static_cast<size_t>(n - 1)], 0) << "key " << n;
      EXPECT_EQ(ids[static_cast<size_t>(n - 1)], -1) << "key " << n;
    }
  }
}

}  // namespace
}  // namespace tq780::layout
