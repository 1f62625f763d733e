// Where each piece goes on the paper. The pieces keep their places on the keyboard, so the
// sheet looks like the keyboard; a grid too big for one page is split between columns or
// rows that no merged block crosses. No Qt here: everything is in millimetres.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "legends/piece.h"

namespace tq780::legends {

constexpr double kMarginMm = 10.0;  // on every side; the footer sits in the bottom one

// The square to cut out, from the paper's top-left corner.
struct PlacedPiece {
  size_t piece = 0;  // index into the pieces
  double x_mm = 0, y_mm = 0, width_mm = 0, height_mm = 0;
};

struct SheetPage {
  std::vector<PlacedPiece> pieces;
};

struct SheetPlan {
  double width_mm = 0, height_mm = 0;  // the paper as it lies
  std::vector<SheetPage> pages;
  std::string error;  // why there is no sheet; empty when there is one
};

// The plan on paper of the given size, as it lies.
SheetPlan PlanSheet(const std::vector<LegendPiece>& pieces, const SheetOptions& options,
                    double width_mm, double height_mm);

// Whether the paper of the options is best turned to landscape: a standard size when that
// takes fewer pages, never a size of the operator's own.
bool PrefersLandscape(const std::vector<LegendPiece>& pieces, const SheetOptions& options);

}  // namespace tq780::legends
