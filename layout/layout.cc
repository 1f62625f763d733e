#include "layout/layout.h"

namespace tq780::layout {

namespace {

constexpr int kRows = 7;
constexpr int kColumns = 12;

}  // namespace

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

std::string_view KeyboardTypeName(KeyboardType type) {
  switch (type) {
    case KeyboardType::kGerman:
      return "german";
    case KeyboardType::kFrench:
      return "french";
    case KeyboardType::kSpanish:
      return "spanish";
    case KeyboardType::kUs:
      break;
  }
  return "us";
}

std::optional<KeyboardType> ParseKeyboardType(std::string_view name) {
  for (KeyboardType type :
       {KeyboardType::kUs, KeyboardType::kGerman, KeyboardType::kFrench, KeyboardType::kSpanish}) {
    if (name == KeyboardTypeName(type)) return type;
  }
  return std::nullopt;
}

Layout::Layout() {
  for (int n = 1; n <= kKeyCount; ++n) key(n).label = DefaultLabel(n);
}

std::string DefaultLabel(int number) { return std::to_string(number); }

bool IsDefaultKey(const Key& key, int number) {
  return key.label == DefaultLabel(number) && !key.stored && key.codes.empty() &&
         key.block == Block::k1x1;
}

int MasterIndex(int top_left, Block block) {
  return BlockWidth(block) == 2 ? top_left + kRows : top_left;
}

BlockFault CheckBlocks(const Layout& layout) {
  // The top-left key of the block that covers each key, or -1.
  std::array<int, kKeyCount> owner;
  owner.fill(-1);
  for (int i = 0; i < kKeyCount; ++i) {
    const Block block = layout.keys[static_cast<size_t>(i)].block;
    if (block == Block::k1x1) continue;
    const int column = i / kRows;
    const int row = i % kRows;
    const int wide = BlockWidth(block);
    const int high = BlockHeight(block);
    if (column + wide > kColumns || row + high > kRows) {
      return {i + 1, "key " + std::to_string(i + 1) + " is a " + std::string(BlockName(block)) +
                         " block that reaches past the keyboard"};
    }
    for (int dc = 0; dc < wide; ++dc) {
      for (int dr = 0; dr < high; ++dr) {
        const int covered = i + dc * kRows + dr;
        if (owner[static_cast<size_t>(covered)] >= 0) {
          return {i + 1, "key " + std::to_string(i + 1) + " is a " + std::string(BlockName(block)) +
                             " block over key " + std::to_string(covered + 1) +
                             ", which is in the block of key " +
                             std::to_string(owner[static_cast<size_t>(covered)] + 1)};
        }
        owner[static_cast<size_t>(covered)] = i;
      }
    }
  }
  return {};
}

std::array<int, kKeyCount> KeyIds(const Layout& layout) {
  std::array<int, kKeyCount> ids;
  ids.fill(-1);
  for (int i = 0; i < kKeyCount; ++i) {
    const Block block = layout.keys[static_cast<size_t>(i)].block;
    if (block == Block::k1x1) continue;
    const int master = MasterIndex(i, block);
    for (int dc = 0; dc < BlockWidth(block); ++dc) {
      for (int dr = 0; dr < BlockHeight(block); ++dr) {
        const int covered = i + dc * kRows + dr;
        if (covered < kKeyCount) ids[static_cast<size_t>(covered)] = master;
      }
    }
  }
  return ids;
}

std::array<int, kKeyCount> CoveredBy(const Layout& layout) {
  std::array<int, kKeyCount> by{};
  for (int i = 0; i < kKeyCount; ++i) {
    const Block block = layout.keys[static_cast<size_t>(i)].block;
    for (int dc = 0; dc < BlockWidth(block); ++dc) {
      for (int dr = 0; dr < BlockHeight(block); ++dr) {
        const int covered = i + dc * kRows + dr;
        if ((dc || dr) && covered < kKeyCount) by[static_cast<size_t>(covered)] = i + 1;
      }
    }
  }
  return by;
}

}  // namespace tq780::layout
