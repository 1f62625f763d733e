#include "protocol/card_data.h"

#include <algorithm>

namespace tq780 {
namespace {

constexpr std::uint8_t kBreak = 0xF0, kExtended = 0xE0, kShift = 0x12, kAlt = 0x11;
constexpr char kEndSentinel = '?';

}  // namespace

std::vector<std::uint8_t> CharacterBytes(const CharTable& table, unsigned char c) {
  if (c > 127) return {};
  const int attribute = table[2u * c];
  const auto code = static_cast<std::uint8_t>(table[2u * c + 1]);
  if (code == 0) return {};
  switch (attribute) {
    case 1:
      return {kShift, code, kBreak, code, kBreak, kShift};
    case 2:
      return {kExtended, kAlt, code, kBreak, code, kExtended, kBreak, kAlt};
    default:
      return {code, kBreak, code};
  }
}

std::vector<std::uint8_t> CardBytes(const std::vector<std::string>& tracks, const CharTable& table,
                                    const CardFraming& framing) {
  std::string text;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (framing.sentinels) text += i == 0 ? '%' : ';';
    text += tracks[i];
    if (framing.sentinels) text += kEndSentinel;
  }
  if (framing.carriageReturn) text += '\r';
  std::vector<std::uint8_t> bytes;
  for (const char c : text) {
    const auto more = CharacterBytes(table, static_cast<unsigned char>(c));
    bytes.insert(bytes.end(), more.begin(), more.end());
  }
  return bytes;
}

std::optional<std::string> TypedText(const std::vector<std::uint8_t>& bytes, const CharTable& table,
                                     std::size_t* at) {
  std::string text;
  std::size_t i = 0;
  while (i < bytes.size()) {
    // The longest character that types what follows: Shift with a key before the key alone.
    int best = -1;
    std::size_t length = 0;
    for (int c = 0; c < 128; ++c) {
      const auto typed = CharacterBytes(table, static_cast<unsigned char>(c));
      if (typed.empty() || typed.size() <= length || i + typed.size() > bytes.size()) continue;
      if (std::equal(typed.begin(), typed.end(), bytes.begin() + static_cast<long>(i))) {
        best = c;
        length = typed.size();
      }
    }
    if (best < 0) {
      if (at) *at = i;
      return std::nullopt;
    }
    text += static_cast<char>(best);
    i += length;
  }
  return text;
}

}  // namespace tq780
