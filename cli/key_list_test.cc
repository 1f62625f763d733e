/*
 * Checks ParseKeyList from both sides: accepted lists by their exact keys, refused ones by the
 * missing result and an error that names the option.
 */
#include "cli/key_list.h"

#include <gtest/gtest.h>

namespace tq780::cli {
namespace {

TEST(KeyList, KeysAndRangesComeOutAscendingOnce) {
  struct Case {
    const char* text;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"5", {5}},
      {"15,1,8", {1, 8, 15}},
      {"9-12,30", {9, 10, 11, 12, 30}},
      {"3,1-4,4", {1, 2, 3, 4}},
      {"84", {84}},
      {"1-1", {1}},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto keys = ParseKeyList(c.text, &error);
    ASSERT_TRUE(keys) << c.text << ": " << error;
    EXPECT_EQ(*keys, c.keys) << c.text;
  }
}

TEST(KeyList, RefusesWhatNamesNoKey) {
  // Covers both limits, a backward range, empty items, half a range and a range that starts well
  // but ends past 84.
  for (const char* text : {"", "0", "85", "-1", "5-3", "1,,2", "1,", "a", "1-", "2x", "1-85"}) {
    std::string error;
    EXPECT_FALSE(ParseKeyList(text, &error)) << text;
    EXPECT_NE(error.find("--keys"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace tq780::cli
