#include "protocol/printable.h"

#include <gtest/gtest.h>

namespace tq780 {
namespace {

TEST(Printable, EscapesWhatATerminalWouldActOn) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"70000", "70000"},
      {"\x1b]0;owned\x07", "\\x1B]0;owned\\x07"},  // a window title
      {"\x1b[31m", "\\x1B[31m"},                   // a colour
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7f\x9b\xff", "\\x7F\\x9B\\xFF"},  // DEL, the 8-bit CSI, a high byte
      {"C:\\x1B", "C:\\\\x1B"},             // a backslash cannot pose as an escape
      {"\"q\" ~", "\"q\" ~"},
  };
  for (const auto& c : cases) EXPECT_EQ(Printable(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace tq780
