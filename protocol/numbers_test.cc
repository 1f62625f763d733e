/*
 * Checks sign column, trailing blank and zero padding, with zero and a negative number among the
 * inputs.
 */
#include "protocol/numbers.h"

#include <gtest/gtest.h>

namespace tq780 {
namespace {

TEST(Numbers, ConsoleAndHexadecimalForms) {
  EXPECT_EQ(FormatNumber(5), " 5 ");
  EXPECT_EQ(FormatNumber(0), " 0 ");
  EXPECT_EQ(FormatNumber(-32768), "-32768 ");
  EXPECT_EQ(Hex(0xF1), "F1");
  EXPECT_EQ(Hex(7), "7");
  EXPECT_EQ(Hex(0), "0");
  EXPECT_EQ(Hex2(7), "07");
}

}  // namespace
}  // namespace tq780
