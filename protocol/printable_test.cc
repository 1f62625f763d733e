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
      {"K\xC3\xA4se \xE4\xB8\xAD", "K\xC3\xA4se \xE4\xB8\xAD"},  // other scripts stay
      {"\xC2\x9B"
       "2J",
       "\\xC2\\x9B"
       "2J"},  // the CSI as UTF-8
      {"a\xE2\x80\xAE"
       "cba",
       "a\\xE2\\x80\\xAE"
       "cba"},                                                // right to left override
      {"\xC0\xAF\xED\xA0\x80", "\\xC0\\xAF\\xED\\xA0\\x80"},  // overlong, surrogate
      {"\xE4\xB8", "\\xE4\\xB8"},                             // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(Printable(c.text), c.shown) << c.shown;
}

TEST(PrintableMessage, KeepsLinesAndWhatWasMadePrintableBefore) {
  const std::string part = Printable("\x1b]0;x\x07");
  EXPECT_EQ(PrintableMessage("file " + part + ":\n\tline 2 \x1b[2J \xC2\x9C"),
            "file \\x1B]0;x\\x07:\n\tline 2 \\x1B[2J \\xC2\\x9C");
}

}  // namespace
}  // namespace tq780
