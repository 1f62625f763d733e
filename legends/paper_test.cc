/*
 * Table-driven checks of ParsePaper: accepted texts with their exact sizes and standard flag, and
 * texts that must give nothing.
 */
#include "legends/paper.h"

#include <gtest/gtest.h>

namespace tq780::legends {
namespace {

TEST(ParsePaper, KnownNamesAndMeasuredSizes) {
  struct Case {
    const char* text;
    double width, height;
    bool standard;
  };
  const Case cases[] = {
      {"a4", 210, 297, true},         {"A4", 210, 297, true},     {"letter", 215.9, 279.4, true},
      {"Letter", 215.9, 279.4, true}, {"100x50", 100, 50, false}, {"62.5X29", 62.5, 29, false},
  };
  for (const Case& c : cases) {
    const auto paper = ParsePaper(c.text);
    // Stops the test before an empty result is dereferenced below.
    ASSERT_TRUE(paper) << c.text;
    EXPECT_DOUBLE_EQ(paper->width_mm, c.width) << c.text;
    EXPECT_DOUBLE_EQ(paper->height_mm, c.height) << c.text;
    EXPECT_EQ(paper->standard, c.standard) << c.text;
  }
}

TEST(ParsePaper, RefusesWhatIsNoSize) {
  // "0x50" fails as a zero width, not as hexadecimal; "100x50x3" fails because its height text is
  // "50x3".
  for (const char* text : {"", "a5", "x", "100x", "x50", "0x50", "100x-5", "100x50mm", "1e400x5",
                           "nanx5", "100 x 50", "100x50x3"}) {
    EXPECT_FALSE(ParsePaper(text)) << text;
  }
}

}  // namespace
}  // namespace tq780::legends
