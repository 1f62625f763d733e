/*
 * Pins the starting state of a layout: keys labelled with their own numbers, and CheckBlocks
 * yielding a false value.
 */
#include "layout/layout.h"

#include <gtest/gtest.h>

namespace tq780::layout {
namespace {

TEST(Layout, StartsWithNumberedEmptyKeys) {
  const Layout layout;
  EXPECT_EQ(layout.key(1).label, "1");
  EXPECT_EQ(layout.key(84).label, "84");
  for (int n = 1; n <= kKeyCount; ++n) EXPECT_TRUE(IsDefaultKey(layout.key(n), n));
  EXPECT_FALSE(CheckBlocks(layout));
}

}  // namespace
}  // namespace tq780::layout
