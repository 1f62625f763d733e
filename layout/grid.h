// The keyboard's grid: 84 keys in 12 columns of 7 rows, the numbers running down each column
// and then on to the top of the next, and the merged blocks that join neighbouring keys.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tq780::layout {

inline constexpr int kKeyCount = 84;
inline constexpr int kGridRows = 7, kGridColumns = 12;

// Where key number n stands: columns 0..11 left to right, rows 0..6 top to bottom.
constexpr int KeyColumn(int number) { return (number - 1) / kGridRows; }
constexpr int KeyRow(int number) { return (number - 1) % kGridRows; }
// The number of the key at a column and row, 0 outside the grid.
constexpr int KeyAt(int column, int row) {
  if (column < 0 || column >= kGridColumns || row < 0 || row >= kGridRows) return 0;
  return column * kGridRows + row + 1;
}

// The span of a merged block, written on its top-left key: wide x high in key units.
enum class Block { k1x1, k2x1, k1x2, k2x2 };
std::string_view BlockName(Block block);  // "1x1", "2x1", "1x2", "2x2"
std::optional<Block> ParseBlock(std::string_view name);
inline int BlockWidth(Block block) { return block == Block::k2x1 || block == Block::k2x2 ? 2 : 1; }
inline int BlockHeight(Block block) { return block == Block::k1x2 || block == Block::k2x2 ? 2 : 1; }
// The block of a span in key units; nothing for spans other than 1 and 2.
std::optional<Block> BlockOfSpan(int wide, int high);

// The numbers of the keys a block with its top-left key at `top_left` covers, in ascending
// order (so the top-left first); a part that reaches past the grid covers nothing.
std::vector<int> BlockKeys(int top_left, Block block);

// The index of the master key of the block whose top-left key is at index top_left: the
// top-right key; the top key of a pair one above the other.
int MasterIndex(int top_left, Block block);

struct Layout;

// What is impossible about the merged blocks of a layout: a block that reaches past the
// grid or covers a key of another block.
struct BlockFault {
  int key_number = 0;   // the top-left key of the block; 0 when the layout can be drawn
  std::string message;  // "key 84 is a 2x2 block that reaches past the keyboard"
  explicit operator bool() const { return key_number != 0; }
};
BlockFault CheckBlocks(const Layout& layout);

// Key ids as the tool keeps them, for a layout whose blocks pass CheckBlocks: -1 for a key
// of its own, else the index of its block's master key.
std::array<int, kKeyCount> KeyIds(const Layout& layout);
// For each key (index n - 1), the number of the top-left key of the block that covers it,
// 0 for a key that no other key's block covers (a key of its own, or a top-left key).
std::array<int, kKeyCount> CoveredBy(const Layout& layout);

}  // namespace tq780::layout
