/*
 * Formats numbers through local buffers and returns them as strings.
 */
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

}  // namespace tq780
