#include "protocol/printable.h"

#include <cstdint>

namespace tq780 {
namespace {

// The length of the UTF-8 sequence `text` starts with and its code point, or 0 when the
// bytes are no UTF-8 (overlong forms and surrogates included).
std::size_t Utf8At(std::string_view text, char32_t* point) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    *point = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *point = value;
  return length;
}

// What a terminal acts on, or what makes text show other than it is.
bool Acted(char32_t point) {
  return point < 0x20 || (point >= 0x7F && point <= 0x9F) || (point >= 0x202A && point <= 0x202E) ||
         (point >= 0x2066 && point <= 0x2069);
}

std::string Filtered(std::string_view text, bool message) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  const auto escape = [&](std::string_view bytes) {
    for (const char ch : bytes) {
      const auto b = static_cast<unsigned char>(ch);
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  };
  while (!text.empty()) {
    char32_t point = 0;
    std::size_t length = Utf8At(text, &point);
    if (length == 0) {
      escape(text.substr(0, 1));
      length = 1;
    } else if (point == '\\') {
      out += message ? "\\" : "\\\\";
    } else if (message && (point == '\n' || point == '\t')) {
      out += static_cast<char>(point);
    } else if (Acted(point)) {
      escape(text.substr(0, length));
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace

std::string Printable(std::string_view text) { return Filtered(text, false); }

std::string PrintableMessage(std::string_view text) { return Filtered(text, true); }

}  // namespace tq780
