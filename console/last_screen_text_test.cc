/*
 * Checks that an empty screen gives no text and that blank rows are kept only between written
 * ones.
 */
#include "console/last_screen_text.h"

#include <gtest/gtest.h>

namespace tq780::console {
namespace {

TEST(LastScreenText, KeepsTheRowsDownToTheLastWrittenOne) {
  Screen s;
  EXPECT_EQ(LastScreenText(s), "");
  s.WriteAt(1, 1, "EXIT TQ780 PROGRAM ENVIRONMENT.");
  EXPECT_EQ(LastScreenText(s), "EXIT TQ780 PROGRAM ENVIRONMENT.\n");
  s.WriteAt(3, 5, "x\xC4");
  // Row 2 gives a bare line end.
  EXPECT_EQ(LastScreenText(s), "EXIT TQ780 PROGRAM ENVIRONMENT.\n\n    x-\n");
}

}  // namespace
}  // namespace tq780::console
