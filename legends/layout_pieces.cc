/*
 * Walks the keys in number order and makes a piece of each one that no earlier block has covered.
 * Marks in `covered` carry a block's extent forward to the keys it hides, whose own labels are
 * then never read. Each label passes through SavedLabel first, so the piece holds the text after
 * any cut.
 */
#include "legends/layout_pieces.h"

#include <algorithm>
#include <array>

#include "legends/saved_label.h"

namespace tq780::legends {

std::vector<LegendPiece> LegendPieces(const layout::Layout& layout, const layout::CodePage& page,
                                      std::vector<std::string>* warnings) {
  std::array<bool, layout::kKeyCount> covered{};
  std::vector<LegendPiece> pieces;
  for (int i = 0; i < layout::kKeyCount; ++i) {
    if (covered[i]) continue;
    const layout::Key& key = layout.keys[static_cast<size_t>(i)];
    // Key numbers start at 1 and run down the columns: key 9 is column 1, row 1, both counted from
    // 0.
    const int column = layout::KeyColumn(i + 1), row = layout::KeyRow(i + 1);
    // A block that reaches past the grid is cut at its edge.
    const int wide = std::min(layout::BlockWidth(key.block), kGridColumns - column);
    const int high = std::min(layout::BlockHeight(key.block), kGridRows - row);
    for (int n : layout::BlockKeys(i + 1, key.block)) covered[n - 1] = true;
    auto [label, cut] = SavedLabel(key, page);
    // Without `warnings` the label is cut all the same, only silently.
    if (cut != SavedText::Cut::kNone && warnings) {
      const std::string limit = std::to_string(layout::kLabelBytes);
      const std::string name = layout::LayoutCodePageName(page);
      warnings->push_back("key " + std::to_string(i + 1) + ": the label is cut to \"" + label +
                          "\", " +
                          (cut == SavedText::Cut::kBytes
                               ? "what a key table holds (" + limit + " bytes in " + name + ")"
                               : "the most a key table holds (" + limit + " characters; " + name +
                                     " cannot hold the label)"));
    }
    // Compared by text, so a key whose typed label equals its default one counts as numbered too.
    const bool numbered = label == layout::DefaultLabel(i + 1);
    pieces.push_back({column, row, wide, high, std::move(label), numbered, i + 1});
  }
  return pieces;
}

}  // namespace tq780::legends
