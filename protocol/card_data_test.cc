#include "protocol/card_data.h"

#include <gtest/gtest.h>

namespace tq780 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A few characters of the U.S. table, and "@" as an AltGr key.
CharTable Table() {
  CharTable t{};
  auto set = [&](char c, int attribute, int code) {
    t[2u * static_cast<unsigned char>(c)] = attribute;
    t[2u * static_cast<unsigned char>(c) + 1] = code;
  };
  set('a', 0, 0x1C);
  set('A', 1, 0x1C);
  set('1', 0, 0x16);
  set('%', 1, 0x2E);
  set(';', 0, 0x4C);
  set('?', 1, 0x4A);
  set('\r', 0, 0x5A);
  set('@', 2, 0x1E);
  return t;
}

TEST(CardData, EachCharacterIsItsKeyWithItsModifier) {
  const CharTable t = Table();
  EXPECT_EQ(CharacterBytes(t, 'a'), (Bytes{0x1C, 0xF0, 0x1C}));
  EXPECT_EQ(CharacterBytes(t, 'A'), (Bytes{0x12, 0x1C, 0xF0, 0x1C, 0xF0, 0x12}));
  EXPECT_EQ(CharacterBytes(t, '@'), (Bytes{0xE0, 0x11, 0x1E, 0xF0, 0x1E, 0xE0, 0xF0, 0x11}));
  EXPECT_TRUE(CharacterBytes(t, 'b').empty());  // no key types it
}

TEST(CardData, TracksAreFramedAsTheReaderIsSet) {
  const CharTable t = Table();
  struct Case {
    CardFraming framing;
    std::string typed;
  } cases[] = {
      {{true, true}, "%a?;1?\r"},
      {{true, false}, "%a?;1?"},
      {{false, true}, "a1\r"},
      {{false, false}, "a1"},
  };
  for (const Case& c : cases) {
    const Bytes bytes = CardBytes({"a", "1"}, t, c.framing);
    std::size_t at = 99;
    EXPECT_EQ(TypedText(bytes, t, &at), c.typed);
  }
}

TEST(CardData, TypedTextNamesTheFirstByteNoCharacterTypes) {
  const CharTable t = Table();
  std::size_t at = 0;
  EXPECT_EQ(TypedText({0x12, 0x1C, 0xF0, 0x1C, 0xF0, 0x12, 0x1C, 0xF0, 0x1C}, t, &at), "Aa");
  EXPECT_EQ(TypedText({0x1C, 0xF0, 0x1C, 0x32, 0xF0, 0x32}, t, &at), std::nullopt);
  EXPECT_EQ(at, 3u);
  EXPECT_EQ(TypedText({0x1C, 0xF0}, t, &at), std::nullopt);  // cut short
  EXPECT_EQ(at, 0u);
}

}  // namespace
}  // namespace tq780
