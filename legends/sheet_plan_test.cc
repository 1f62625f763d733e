#include "legends/sheet_plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "legends/paper.h"

namespace tq780::legends {
namespace {

using testing::HasSubstr;

// The keys at the start: every key on its own, labelled with its number.
std::vector<LegendPiece> NumberedGrid() {
  std::vector<LegendPiece> pieces;
  for (int i = 0; i < 84; ++i) {
    pieces.push_back({i / 7, i % 7, 1, 1, std::to_string(i + 1), true});
  }
  return pieces;
}

const PlacedPiece* Find(const SheetPlan& plan, size_t piece, size_t* page_of = nullptr) {
  for (size_t page = 0; page < plan.pages.size(); ++page) {
    for (const PlacedPiece& placed : plan.pages[page].pieces) {
      if (placed.piece != piece) continue;
      if (page_of) *page_of = page;
      return &placed;
    }
  }
  return nullptr;
}

TEST(PlanSheet, TheWholeKeyboardFitsOneLandscapeA4Page) {
  const auto pieces = NumberedGrid();
  SheetOptions options;
  EXPECT_TRUE(PrefersLandscape(pieces, options));
  const SheetPlan plan = PlanSheet(pieces, options, 297, 210);
  ASSERT_EQ(plan.error, "");
  ASSERT_EQ(plan.pages.size(), 1u);
  EXPECT_EQ(plan.pages[0].pieces.size(), 84u);
  // 12 keys of 19 mm are centred between the margins; each square is inset by 1.5 mm.
  const double left = 10 + (277 - 12 * 19.0) / 2;
  const PlacedPiece* key9 = Find(plan, 8);  // column 1, row 1
  ASSERT_TRUE(key9);
  EXPECT_DOUBLE_EQ(key9->x_mm, left + 19 + 1.5);
  EXPECT_DOUBLE_EQ(key9->y_mm, 10 + 19 + 1.5);
  EXPECT_DOUBLE_EQ(key9->width_mm, 16);
  EXPECT_DOUBLE_EQ(key9->height_mm, 16);
}

TEST(PlanSheet, AMergedBlockIsOnePieceOfItsSize) {
  // Keys 9, 10, 16 and 17 as a 2 x 2 block, drawn as the top-left button.
  std::vector<LegendPiece> pieces = {{1, 1, 2, 2, "Total", false}, {0, 0, 1, 2, "Up", false}};
  SheetOptions options;
  options.pitch_mm = 20;
  options.inset_mm = 1;
  const SheetPlan plan = PlanSheet(pieces, options, 297, 210);
  ASSERT_EQ(plan.error, "");
  EXPECT_DOUBLE_EQ(Find(plan, 0)->width_mm, 38);
  EXPECT_DOUBLE_EQ(Find(plan, 0)->height_mm, 38);
  EXPECT_DOUBLE_EQ(Find(plan, 1)->width_mm, 18);
  EXPECT_DOUBLE_EQ(Find(plan, 1)->height_mm, 38);
}

TEST(PlanSheet, ASplitGridNeverCutsThroughABlock) {
  // Portrait A4 takes 10 columns of 19 mm; a block over columns 9 and 10 moves the split
  // to column 9, so the block goes whole on the second page.
  auto pieces = NumberedGrid();
  pieces.push_back({9, 3, 2, 1, "Wide", false});
  const SheetPlan plain = PlanSheet(NumberedGrid(), SheetOptions{}, 210, 297);
  ASSERT_EQ(plain.pages.size(), 2u);
  EXPECT_EQ(plain.pages[0].pieces.size(), 70u);

  const SheetPlan plan = PlanSheet(pieces, SheetOptions{}, 210, 297);
  ASSERT_EQ(plan.error, "");
  ASSERT_EQ(plan.pages.size(), 2u);
  EXPECT_EQ(plan.pages[0].pieces.size(), 63u);
  size_t page = 0;
  const PlacedPiece* wide = Find(plan, 84, &page);
  ASSERT_TRUE(wide);
  EXPECT_EQ(page, 1u);
  // The second page's three columns are centred on it.
  EXPECT_DOUBLE_EQ(wide->x_mm, 10 + (190 - 3 * 19.0) / 2 + 1.5);
}

TEST(PlanSheet, RowsSplitOntoPagesToo) {
  // 60 mm of paper height leaves two rows of 19 mm between the margins.
  const SheetPlan plan = PlanSheet(NumberedGrid(), SheetOptions{}, 300, 60);
  ASSERT_EQ(plan.error, "");
  EXPECT_EQ(plan.pages.size(), 4u);  // rows 0-1, 2-3, 4-5, 6
  size_t page = 0;
  ASSERT_TRUE(Find(plan, 6, &page));  // key 7, the bottom row
  EXPECT_EQ(page, 3u);
  EXPECT_DOUBLE_EQ(Find(plan, 6)->y_mm, 10 + 1.5);
}

TEST(PlanSheet, NumberedKeysCanBeLeftOut) {
  auto pieces = NumberedGrid();
  pieces[40] = {5, 5, 1, 1, "Cash", false};
  SheetOptions options;
  options.skip_numbered = true;
  const SheetPlan plan = PlanSheet(pieces, options, 297, 210);
  ASSERT_EQ(plan.pages.size(), 1u);
  ASSERT_EQ(plan.pages[0].pieces.size(), 1u);
  EXPECT_EQ(plan.pages[0].pieces[0].piece, 40u);

  EXPECT_THAT(PlanSheet(NumberedGrid(), options, 297, 210).error, HasSubstr("no key"));
}

TEST(PlanSheet, RefusesWhatCannotBeCut) {
  struct Case {
    double pitch, inset, width, height;
    const char* error;
  };
  const Case cases[] = {
      {0, 0, 297, 210, "pitch"},   {-19, 1.5, 297, 210, "pitch"},   {19, 9.5, 297, 210, "inset"},
      {19, -1, 297, 210, "inset"}, {19, 1.5, 30, 297, "too small"}, {19, 1.5, 297, 25, "too small"},
  };
  for (const Case& c : cases) {
    SheetOptions options;
    options.pitch_mm = c.pitch;
    options.inset_mm = c.inset;
    const SheetPlan plan = PlanSheet(NumberedGrid(), options, c.width, c.height);
    EXPECT_THAT(plan.error, HasSubstr(c.error)) << c.pitch << " " << c.inset;
    EXPECT_TRUE(plan.pages.empty());
  }
  // A block two keys wide cannot go on paper that holds one key's width.
  std::vector<LegendPiece> wide = {{0, 0, 2, 1, "Wide", false}};
  EXPECT_THAT(PlanSheet(wide, SheetOptions{}, 40, 100).error, HasSubstr("too small"));
}

TEST(PrefersLandscape, OnlyStandardPaperIsTurned) {
  const auto pieces = NumberedGrid();
  SheetOptions options;
  options.paper = LetterPaper();
  EXPECT_TRUE(PrefersLandscape(pieces, options));
  // One key fits either way: portrait stays.
  EXPECT_FALSE(PrefersLandscape({{0, 0, 1, 1, "1", true}}, options));
  options.paper = *ParsePaper("297x210");
  EXPECT_FALSE(PrefersLandscape(pieces, options));
}

}  // namespace
}  // namespace tq780::legends
