// A keyboard layout as pieces of a legend sheet: each key of its own and each merged block
// once, at the place of its top-left key.
#pragma once

#include <string>
#include <vector>

#include "layout/code_page.h"
#include "layout/layout.h"
#include "legends/piece.h"

namespace tq780::legends {

// The layout's blocks should pass layout::CheckBlocks; a key that an earlier block already
// covers is no piece of its own, and a block is cut at the keyboard's edge. Each label is
// what a key table in `page` keeps of it; a label cut for that is named in `warnings`.
std::vector<LegendPiece> LegendPieces(const layout::Layout& layout, const layout::CodePage& page,
                                      std::vector<std::string>* warnings = nullptr);

}  // namespace tq780::legends
