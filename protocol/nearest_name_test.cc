#include "protocol/nearest_name.h"

#include <gtest/gtest.h>

#include "protocol/numbers.h"

namespace tq780 {
namespace {

TEST(NearestName, SlipsFindTheirNameAndOtherWordsNone) {
  const std::vector<std::string> commands = {"program", "set", "type", "reset", "show"};
  const std::vector<std::string> fields = {"label", "label-bytes", "codes", "text", "block"};
  struct Case {
    const char* word;
    const std::vector<std::string>* names;
    const char* expected;
  } cases[] = {
      {"programm", &commands, "program"},  // one letter more
      {"PROGRAM", &commands, "program"},   // case
      {"lable", &fields, "label"},         // two neighbours swapped
      {"cdoes", &fields, "codes"},
      {"rest", &commands, "reset"},
      {"st", &commands, ""},  // a change of one letter in two is no slip
      {"frobnicate", &commands, ""},
      {"", &commands, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestName(c.word, *c.names), c.expected) << c.word;
  }
  EXPECT_EQ(DidYouMean("shwo", commands), "; did you mean 'show'?");
  EXPECT_EQ(DidYouMean("zzzz", commands), "");
}

TEST(ParseDecimal, OnlyDecimalDigitsAreANumber) {
  EXPECT_EQ(ParseDecimal("010", 63), 10);
  EXPECT_EQ(ParseDecimal("0", 63), 0);
  EXPECT_EQ(ParseDecimal("63", 63), 63);
  EXPECT_EQ(ParseDecimal("64", 63), 64);
  EXPECT_EQ(ParseDecimal("99999999999999999999999", 63), 64);  // no overflow
  for (const char* text : {"", "0x10", " 7", "7 ", "0b11", "1e1", "+5", "-1", "5.0", "٣"}) {
    EXPECT_EQ(ParseDecimal(text, 63), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace tq780
