#include "protocol/numbers.h"

#include <cstdio>

namespace tq780 {

std::string FormatNumber(long value) {
  char buf[32];
  // Negative values are negated as unsigned, because negating the smallest long would overflow.
  std::snprintf(
      buf, sizeof buf, "%c%lu ", value < 0 ? '-' : ' ',
      value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value));
  return buf;
}

std::string Hex(unsigned value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", value);
  return buf;
}

std::string Hex2(unsigned value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02X", value);
  return buf;
}

std::optional<long> ParseDecimal(std::string_view text, long max) {
  if (text.empty()) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > max) return max + 1;  // too large: the caller names its range
  }
  return value;
}

}  // namespace tq780
