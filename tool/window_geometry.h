// Where the window's controls go. The window was designed in twips, 15 to a pixel, and its
// keys on a grid of key units; these are the only conversions from the design.
#pragma once

#include <QRect>

#include "layout/grid.h"

namespace tq780::tool {

constexpr int Px(int twips) { return (twips + 7) / 15; }
inline QRect Twips(int left, int top, int width, int height) {
  return QRect(Px(left), Px(top), Px(width), Px(height));
}

// One key unit: a key of its own is this square.
inline constexpr int kKeyUnit = Px(624);
// The grid's top-left corner in the window.
inline constexpr int kGridMargin = 5;

// The place of the button at key index on the grid, the size of `block` (one unit for a key
// of its own and for a key under another's block).
inline QRect KeyPlace(int index, layout::Block block) {
  const int number = index + 1;
  return QRect(layout::KeyColumn(number) * kKeyUnit + kGridMargin,
               layout::KeyRow(number) * kKeyUnit + kGridMargin,
               layout::BlockWidth(block) * kKeyUnit, layout::BlockHeight(block) * kKeyUnit);
}

}  // namespace tq780::tool
