/*
 * Writes to the screen model and reads its cells back, covering colours, the delayed wrap at
 * column 80, scrolling inside a window and the dirty-row bits.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

namespace tq780 {
namespace {

TEST(Screen, WritesAtFixedPlacesAndKeepsColours) {
  Screen s;
  s.WriteAt(25, 60, "STATUS:");
  s.Write("Linking       ");
  EXPECT_EQ(s.Text(25, 60, 21), "STATUS:Linking       ");
  s.Reverse();
  s.WriteAt(11, 10, "  5 ");
  s.Normal();
  EXPECT_EQ(s.At(11, 12).ch, '5');
  EXPECT_EQ(s.At(11, 12).fg, 0);
  EXPECT_EQ(s.At(11, 12).bg, 7);
  EXPECT_EQ(s.At(11, 14).bg, 0);
}

TEST(Screen, FullLastRowDoesNotScrollUntilTheNextCharacter) {
  Screen s;
  s.SetWindow(19, 20);
  // 160 characters fill both rows of the window exactly, which leaves the wrap pending on row 20.
  s.Write(std::string(160, 'x'));
  EXPECT_EQ(s.Row(19), std::string(80, 'x'));
  EXPECT_EQ(s.Row(20), std::string(80, 'x'));
  s.Write("y");  // wraps past the window: it scrolls by one row
  EXPECT_EQ(s.Row(19), std::string(80, 'x'));
  EXPECT_EQ(s.Text(20, 1, 2), "y ");
  EXPECT_EQ(s.Row(18), std::string(80, ' '));
}

TEST(Screen, LineEndAtWindowBottomScrollsOnlyTheWindow) {
  Screen s;
  s.WriteAt(18, 1, "above");
  s.WriteAt(21, 1, "below");
  s.SetWindow(19, 20);
  s.WriteLine("one");
  // The line end after "two" comes on row 20, so "one" scrolls out and row 20 is blank for
  // "three".
  s.WriteLine("two");
  s.Write("three");
  EXPECT_EQ(s.Text(19, 1, 5), "two  ");
  EXPECT_EQ(s.Text(20, 1, 5), "three");
  EXPECT_EQ(s.Text(18, 1, 5), "above");
  EXPECT_EQ(s.Text(21, 1, 5), "below");
}

TEST(Screen, ClearRowsAndDirtyTracking) {
  Screen s;
  // A new screen has all its rows marked dirty; taking them first leaves only the writes below.
  s.TakeDirtyRows();
  s.WriteAt(3, 1, "abc");
  s.ClearRows(5, 6);
  EXPECT_EQ(s.TakeDirtyRows(), (1u << 2) | (1u << 4) | (1u << 5));
  EXPECT_EQ(s.TakeDirtyRows(), 0u);
  EXPECT_EQ(s.Text(3, 1, 3), "abc");
}

}  // namespace
}  // namespace tq780
