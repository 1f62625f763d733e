// What a legend sheet is made of: one piece of paper per key or merged block, placed on the
// keyboard's grid of 12 columns by 7 rows.
#pragma once

#include <string>
#include <vector>

#include "layout/grid.h"

namespace tq780::legends {

using layout::kGridColumns;
using layout::kGridRows;

struct LegendPiece {
  int column = 0;  // of the top-left key, 0..11
  int row = 0;     // 0..6
  int units_wide = 1;
  int units_high = 1;
  std::string label;      // UTF-8, as the key shows it ("&&" stands for one "&")
  bool numbered = false;  // the label is only the key's own number
  int key = 0;            // the number of its top-left key, 1..84, for messages
};

struct Paper {
  double width_mm = 210.0;
  double height_mm = 297.0;
  // A standard size is turned to landscape when that takes fewer pages; a size the
  // operator measured out is used as given.
  bool standard = true;
  std::string name = "a4";
};

struct SheetOptions {
  double pitch_mm = 19.0;  // one key unit on the keyboard
  double inset_mm = 1.5;   // on each side, between the key's square and the paper under its cap
  Paper paper;
  bool skip_numbered = false;
  std::string title;  // footer: the layout's file name
  std::string date;   // footer
};

}  // namespace tq780::legends
