/*
 * Checks what each read does with the second half of a two-character key, using keys queued in the
 * test console in reading order.
 */
#include "console/key_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "console/test_console.h"

namespace tq780::console {
namespace {

TEST(KeyReader, TheSecondCharacterOfAKeyWaitsForTheNextRead) {
  TestConsole t;
  t.keys.Add(Ext(kExtUp));
  t.keys.Add("x");
  EXPECT_EQ(t.c.keys.ReadChar(), 0);
  EXPECT_TRUE(t.c.keys.HalfRead());
  EXPECT_EQ(t.c.keys.NextKey(), std::string(1, static_cast<char>(kExtUp)));
  EXPECT_FALSE(t.c.keys.HalfRead());
  EXPECT_EQ(t.c.keys.NextKey(), "x");
}

TEST(KeyReader, AHalfReadKeyCountsAsTheKeyWaitedFor) {
  TestConsole t;
  t.keys.Add(Ext(kExtDown));
  t.keys.Add("y");
  t.c.keys.ReadChar();
  t.c.keys.WaitForKey();  // takes the rest, reads nothing
  // The first wait was met by the kept half, so "y" is still queued until the second wait takes
  // it.
  EXPECT_EQ(t.keys.left(), 1u);
  t.c.keys.WaitForKey();
  EXPECT_EQ(t.keys.left(), 0u);
}

TEST(KeyReader, ACharacterAbove127ReadsAsItsUnsignedValue) {
  TestConsole t;
  // Read as a signed char this key would be negative and could not equal kKeyF1.
  t.keys.Add(Char(kKeyF1));
  EXPECT_EQ(t.c.keys.ReadChar(), kKeyF1);
}

TEST(KeyReader, FlushDropsTheHalfReadKeyAndEveryWaitingKey) {
  TestConsole t;
  t.keys.Add(Ext(kExtLeft));
  t.keys.Add("a");
  t.keys.Add(Char(kKeyF1));
  t.c.keys.ReadChar();
  t.c.keys.Flush();  // would throw if it waited for a key
  EXPECT_FALSE(t.c.keys.HalfRead());
  EXPECT_EQ(t.keys.left(), 0u);
}

}  // namespace
}  // namespace tq780::console
