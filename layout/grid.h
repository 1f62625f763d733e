// The key grid: 12 columns of 7 keys, numbered down each column.
#pragma once

#include "layout/layout.h"

namespace tq780::layout {

inline constexpr int kGridRows = 7, kGridColumns = 12;

// The number (1..84) of the key at a column and row, 0 outside the grid.
inline int KeyAt(int column, int row) {
  if (column < 0 || column >= kGridColumns || row < 0 || row >= kGridRows) return 0;
  return column * kGridRows + row + 1;
}

}  // namespace tq780::layout
