/*
 * Works out which keys a merged block covers and which key stands for it. BlockKeys is the base:
 * CheckBlocks, KeyIds and CoveredBy walk the keys in ascending order and spread each block over
 * the keys it returns. Where two blocks overlap, the later one overwrites the earlier in KeyIds
 * and CoveredBy, so CheckBlocks has to pass first for their tables to be consistent.
 */
#include "layout/grid.h"

#include "layout/layout.h"

namespace tq780::layout {

std::string_view BlockName(Block block) {
  switch (block) {
    case Block::k2x1:
      return "2x1";
    case Block::k1x2:
      return "1x2";
    case Block::k2x2:
      return "2x2";
    case Block::k1x1:
      break;
  }
  return "1x1";
}

std::optional<Block> ParseBlock(std::string_view name) {
  for (Block block : {Block::k1x1, Block::k2x1, Block::k1x2, Block::k2x2}) {
    if (name == BlockName(block)) return block;
  }
  return std::nullopt;
}

std::optional<Block> BlockOfSpan(int wide, int high) {
  if ((wide != 1 && wide != 2) || (high != 1 && high != 2)) return std::nullopt;
  if (wide == 2) return high == 2 ? Block::k2x2 : Block::k2x1;
  return high == 2 ? Block::k1x2 : Block::k1x1;
}

std::vector<int> BlockKeys(int top_left, Block block) {
  std::vector<int> keys;
  if (top_left < 1 || top_left > kKeyCount) return keys;
  const int column = KeyColumn(top_left), row = KeyRow(top_left);
  // Numbers run down a column, so looping over columns outside and rows inside gives ascending
  // order: key 10 as 2x2 yields 10, 11, then 17, 18.
  for (int c = column; c < column + BlockWidth(block); ++c) {
    for (int r = row; r < row + BlockHeight(block); ++r) {
      if (const int n = KeyAt(c, r)) keys.push_back(n);
    }
  }
  return keys;
}

int MasterIndex(int top_left, Block block) {
  return BlockWidth(block) == 2 ? top_left + kGridRows : top_left;
}

BlockFault CheckBlocks(const Layout& layout) {
  // The number of the top-left key of the block that covers each key, or 0.
  std::array<int, kKeyCount> owner{};
  for (int n = 1; n <= kKeyCount; ++n) {
    const Block block = layout.key(n).block;
    // A key under a neighbour's block may itself be 1x1, so single keys claim nothing and raise no
    // fault.
    if (block == Block::k1x1) continue;
    const std::string head =
        "key " + std::to_string(n) + " is a " + std::string(BlockName(block)) + " block";
    // This has to come before BlockKeys, which silently clips: key 78 is in column 11, and 11 + 2
    // is above 12.
    if (KeyColumn(n) + BlockWidth(block) > kGridColumns ||
        KeyRow(n) + BlockHeight(block) > kGridRows) {
      return {n, head + " that reaches past the keyboard"};
    }
    for (int covered : BlockKeys(n, block)) {
      int& by = owner[static_cast<size_t>(covered - 1)];
      if (by) {
        return {n, head + " over key " + std::to_string(covered) +
                       ", which is in the block of key " + std::to_string(by)};
      }
      by = n;
    }
  }
  return {};
}

std::array<int, kKeyCount> KeyIds(const Layout& layout) {
  std::array<int, kKeyCount> ids;
  ids.fill(-1);
  for (int n = 1; n <= kKeyCount; ++n) {
    const Block block = layout.key(n).block;
    if (block == Block::k1x1) continue;
    // MasterIndex takes an index, BlockKeys a key number.
    const int master = MasterIndex(n - 1, block);
    for (int covered : BlockKeys(n, block)) ids[static_cast<size_t>(covered - 1)] = master;
  }
  return ids;
}

std::array<int, kKeyCount> CoveredBy(const Layout& layout) {
  std::array<int, kKeyCount> by{};
  for (int n = 1; n <= kKeyCount; ++n) {
    for (int covered : BlockKeys(n, layout.key(n).block)) {
      if (covered != n) by[static_cast<size_t>(covered - 1)] = n;
    }
  }
  return by;
}

}  // namespace tq780::layout
