#include "tool/legend_pieces.h"

#include <algorithm>

#include "tool/key_button.h"

namespace tq780::tool {

std::vector<legends::LegendPiece> LegendPieces(const std::array<KeyButton*, kKeyCount>& keys,
                                               int key_width, int key_height) {
  // Spans as the key table file counts them; a button under an enlarged one is part of
  // that piece, whatever key id it carries.
  std::array<int, kKeyCount> wide{}, high{};
  std::array<bool, kKeyCount> covered{};
  for (int i = 0; i < kKeyCount; ++i) {
    wide[i] = std::max(1, keys[i]->width() / key_width);
    high[i] = std::max(1, keys[i]->height() / key_height);
  }
  for (int i = 0; i < kKeyCount; ++i) {
    if (covered[i]) continue;
    const int column = i / 7, row = i % 7;
    for (int c = column; c < std::min(column + wide[i], legends::kGridColumns); ++c) {
      for (int r = row; r < std::min(row + high[i], legends::kGridRows); ++r) {
        if (c != column || r != row) covered[c * 7 + r] = true;
      }
    }
  }

  std::vector<legends::LegendPiece> pieces;
  for (int i = 0; i < kKeyCount; ++i) {
    if (covered[i]) continue;
    const QString label = keys[i]->text();
    const int column = i / 7, row = i % 7;
    pieces.push_back({column, row, std::min(wide[i], legends::kGridColumns - column),
                      std::min(high[i], legends::kGridRows - row), label.toStdString(),
                      label == QString::number(i + 1)});
  }
  return pieces;
}

}  // namespace tq780::tool
