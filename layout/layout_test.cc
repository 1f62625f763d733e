#include "layout/layout.h"

#include <gtest/gtest.h>

namespace tq780::layout {
namespace {

Layout WithBlocks(std::initializer_list<std::pair<int, Block>> blocks) {
  Layout layout;
  for (auto [key, block] : blocks) layout.key(key).block = block;
  return layout;
}

TEST(Layout, StartsWithNumberedEmptyKeys) {
  const Layout layout;
  EXPECT_EQ(layout.key(1).label, "1");
  EXPECT_EQ(layout.key(84).label, "84");
  for (int n = 1; n <= kKeyCount; ++n) EXPECT_TRUE(IsDefaultKey(layout.key(n), n));
  EXPECT_FALSE(CheckBlocks(layout));
}

TEST(Layout, KeyIdsNameTheMasterOfEachBlock) {
  // Keys 1+2 one above the other (master 1, key id 0); 10, 11, 17, 18 a 2x2 block (master
  // 17, key id 16); 5 and 12 side by side (master 12).
  const Layout layout = WithBlocks({{1, Block::k1x2}, {10, Block::k2x2}, {5, Block::k2x1}});
  ASSERT_FALSE(CheckBlocks(layout));
  const auto ids = KeyIds(layout);
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(ids[1], 0);
  for (int index : {9, 10, 16, 17}) EXPECT_EQ(ids[static_cast<size_t>(index)], 16) << index;
  EXPECT_EQ(ids[4], 11);
  EXPECT_EQ(ids[11], 11);
  EXPECT_EQ(ids[2], -1);
  EXPECT_EQ(ids[3], -1);
  const auto by = CoveredBy(layout);
  EXPECT_EQ(by[1], 1);
  for (int index : {10, 16, 17}) EXPECT_EQ(by[static_cast<size_t>(index)], 10) << index;
  EXPECT_EQ(by[11], 5);
  for (int index : {0, 2, 4, 9}) EXPECT_EQ(by[static_cast<size_t>(index)], 0) << index;
}

TEST(Layout, ImpossibleBlocks) {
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

}  // namespace
}  // namespace tq780::layout
