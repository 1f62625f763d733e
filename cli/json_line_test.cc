#include <gtest/gtest.h>

#include "cli/context.h"

namespace tq780::cli {
namespace {

TEST(JsonLine, BytesThatAreNoUtf8CharacterAreEscapedAndTheRestKept) {
  struct Case {
    const char* text;
    const char* json;
  };
  for (const Case& c : {
           Case{"caf\xC3\xA9", "\"caf\xC3\xA9\""},                        // é as UTF-8
           Case{"caf\xE9.KEY", "\"caf\\\\xE9.KEY\""},                     // é in Latin-1
           Case{"\xC0\xAF", "\"\\\\xC0\\\\xAF\""},                        // an overlong '/'
           Case{"\xED\xA0\x80", "\"\\\\xED\\\\xA0\\\\x80\""},             // a surrogate
           Case{"\xF4\x90\x80\x80", "\"\\\\xF4\\\\x90\\\\x80\\\\x80\""},  // past U+10FFFF
           Case{"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},              // the largest form, kept
           Case{"ab\xE2\x82", "\"ab\\\\xE2\\\\x82\""},                    // cut off at the end
       }) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(JsonLine(c.text), c.json);
  }
  // Keys, arrays and nested objects alike.
  const nlohmann::json nested = {{"f\xFF", {"a", "\xFE"}}};
  EXPECT_EQ(JsonLine(nested), "{\"f\\\\xFF\":[\"a\",\"\\\\xFE\"]}");
}

}  // namespace
}  // namespace tq780::cli
