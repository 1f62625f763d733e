#include "tool/legend_pieces.h"

#include "legends/layout_pieces.h"
#include "tool/key_button.h"

namespace tq780::tool {

std::vector<legends::LegendPiece> LegendPieces(const std::array<KeyButton*, kKeyCount>& keys,
                                               int key_width, int key_height,
                                               const layout::CodePage& page,
                                               std::vector<std::string>* warnings) {
  // The labels and blocks of the buttons, with spans counted as the key table file counts
  // them; the buttons under an enlarged one are covered by its block.
  layout::Layout shown;
  for (int i = 0; i < kKeyCount; ++i) {
    layout::Key& key = shown.keys[static_cast<size_t>(i)];
    key.label = keys[i]->text().toStdString();
    key.block = layout::BlockOfSpan(keys[i]->width() / key_width, keys[i]->height() / key_height)
                    .value_or(layout::Block::k1x1);
  }
  return legends::LegendPieces(shown, page, warnings);
}

}  // namespace tq780::tool
