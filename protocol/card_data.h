// What the keyboard's card reader sends for a swipe: each character of the tracks typed as
// its key of the character table (attribute and set-2 make code: 0 plain, 1 with Shift, 2
// with AltGr), each track between its start and end sentinels when the reader adds them
// (track 1 "%", the others ";", all ending "?"), and Enter after the card data when the
// reader adds a carriage return.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tq780 {

// 128 characters: attribute at 2c, code at 2c + 1, as the keyboard keeps them.
using CharTable = std::array<int, 256>;

struct CardFraming {
  bool sentinels = true;
  bool carriageReturn = true;
};

// The keystrokes of one character; empty for one that no key types.
std::vector<std::uint8_t> CharacterBytes(const CharTable& table, unsigned char c);

// The bytes of a swipe of `tracks` (track 1 first).
std::vector<std::uint8_t> CardBytes(const std::vector<std::string>& tracks, const CharTable& table,
                                    const CardFraming& framing);

// The characters that `bytes` type by `table`, Enter as "\r"; nothing, with the place of
// the first byte that types none in `at`, when they are not a sequence of its characters.
std::optional<std::string> TypedText(const std::vector<std::uint8_t>& bytes, const CharTable& table,
                                     std::size_t* at);

}  // namespace tq780
