/*
 * Planning turns grid positions into squares on pages. It checks the measures, marks the
 * boundaries that printed pieces span, splits columns and rows independently into bands, and makes
 * a page of each pair of bands that holds a piece. The choice of orientation runs the same
 * planning twice and compares the results, so it cannot disagree with the plan about what fits.
 */
#include "legends/sheet_plan.h"

#include <algorithm>
#include <cstdio>

namespace tq780::legends {

namespace {

bool Printed(const LegendPiece& piece, const SheetOptions& options) {
  return !(options.skip_numbered && piece.numbered);
}

// Cuts 0..count into bands of at most `fits` lines, never between the first and the last
// line of a piece. Empty when even one piece is too big.
std::vector<std::pair<int, int>> Bands(int count, int fits, const std::vector<bool>& forbidden) {
  std::vector<std::pair<int, int>> bands;
  for (int start = 0; start < count;) {
    // With 12 columns, 10 to a page and boundary 10 forbidden, the end steps back to 9, giving the
    // bands 0-9 and 9-12.
    int end = std::min(count, start + fits);
    while (end > start && end < count && forbidden[end]) --end;
    if (end == start) return {};
    bands.emplace_back(start, end);
    start = end;
  }
  return bands;
}

std::string Millimetres(double mm) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f mm", mm);
  return text;
}

}  // namespace

SheetPlan PlanSheet(const std::vector<LegendPiece>& pieces, const SheetOptions& options,
                    double width_mm, double height_mm) {
  SheetPlan plan;
  plan.width_mm = width_mm;
  plan.height_mm = height_mm;
  const double pitch = options.pitch_mm;
  const double inset = options.inset_mm;
  // Written as a negation so that NaN is refused too.
  if (!(pitch > 0)) {
    plan.error = "the key pitch must be more than 0 mm";
    return plan;
  }
  if (!(inset >= 0) || !(2 * inset < pitch)) {
    plan.error = "the inset must be at least 0 mm and less than half the pitch (" +
                 Millimetres(pitch / 2) + ")";
    return plan;
  }

  // A boundary before column or row n is forbidden when a piece spans across it.
  int columns = kGridColumns, rows = kGridRows;
  // The grid grows for pieces that reach beyond the keyboard, and skipped pieces count here as
  // well.
  for (const LegendPiece& p : pieces) {
    columns = std::max(columns, p.column + p.units_wide);
    rows = std::max(rows, p.row + p.units_high);
  }
  std::vector<bool> column_cut(columns + 1, false), row_cut(rows + 1, false);
  for (const LegendPiece& p : pieces) {
    // A piece that is not printed must not hold back a split.
    if (!Printed(p, options)) continue;
    // Only inner boundaries count: a piece at column 9, two wide, forbids just 10.
    for (int c = p.column + 1; c < p.column + p.units_wide; ++c) column_cut[c] = true;
    for (int r = p.row + 1; r < p.row + p.units_high; ++r) row_cut[r] = true;
  }

  // Portrait A4 leaves 190 mm, exactly ten columns of 19 mm.
  const double area_w = width_mm - 2 * kMarginMm;
  const double area_h = height_mm - 2 * kMarginMm;
  // A hair of slack, so that a grid that fits exactly is not lost to rounding.
  const int fit_columns = area_w > 0 ? static_cast<int>((area_w + 1e-9) / pitch) : 0;
  const int fit_rows = area_h > 0 ? static_cast<int>((area_h + 1e-9) / pitch) : 0;
  const auto column_bands = Bands(columns, fit_columns, column_cut);
  const auto row_bands = Bands(rows, fit_rows, row_cut);
  // There is at least one column and one row, so an empty list can only mean that something did
  // not fit.
  if (column_bands.empty() || row_bands.empty()) {
    plan.error = "the paper is too small for the keys at a pitch of " + Millimetres(pitch);
    return plan;
  }

  // Pages run down through the row bands before moving to the next columns.
  for (const auto& [c0, c1] : column_bands) {
    for (const auto& [r0, r1] : row_bands) {
      SheetPage page;
      // Each band is centred by itself: three columns of 19 mm in 190 mm start at 76.5 mm. Rows
      // start at the top margin.
      const double left = kMarginMm + (area_w - (c1 - c0) * pitch) / 2;
      for (size_t i = 0; i < pieces.size(); ++i) {
        const LegendPiece& p = pieces[i];
        if (!Printed(p, options)) continue;
        // Testing the top-left key is enough, since no band boundary crosses a printed piece.
        if (p.column < c0 || p.column >= c1 || p.row < r0 || p.row >= r1) continue;
        // The index refers to the caller's full list, skipped pieces included.
        page.pieces.push_back({i, left + (p.column - c0) * pitch + inset,
                               kMarginMm + (p.row - r0) * pitch + inset,
                               p.units_wide * pitch - 2 * inset, p.units_high * pitch - 2 * inset});
      }
      if (!page.pieces.empty()) plan.pages.push_back(std::move(page));
    }
  }
  if (plan.pages.empty()) plan.error = "there is no key to print";
  return plan;
}

bool PrefersLandscape(const std::vector<LegendPiece>& pieces, const SheetOptions& options) {
  if (!options.paper.standard) return false;
  const double w = options.paper.width_mm, h = options.paper.height_mm;
  const SheetPlan portrait = PlanSheet(pieces, options, std::min(w, h), std::max(w, h));
  const SheetPlan landscape = PlanSheet(pieces, options, std::max(w, h), std::min(w, h));
  if (!landscape.error.empty()) return false;
  // A tie stays portrait. The full grid on A4 takes two pages upright and one turned, so it is
  // turned.
  return !portrait.error.empty() || landscape.pages.size() < portrait.pages.size();
}

}  // namespace tq780::legends
