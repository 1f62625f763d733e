/*
 * Cuts a stream into item texts and turns one item's text into a 16-bit number, two separate steps
 * that the caller joins. The reader peeks before it takes a character, so a line end or end mark
 * stays for the next call. Ask AtEnd() before Next(), which at the end still counts an item and
 * returns empty text.
 */
#include "console/data_items.h"

#include <algorithm>
#include <cmath>

namespace tq780::console {
namespace {

constexpr int kEndOfFileMark = 0x1A;
constexpr std::size_t kMaxItemText = 1000;

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// 99 lies above both bases, so one test against the base stops at a non-digit and at an 8 in
// octal.
int DigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return 99;
}

// The range is tested before the cast, because an out-of-range conversion is undefined. &HFFFF is
// 65535 and overflows; it does not become -1.
ItemValue FromWhole(double v) {
  ItemValue out;
  if (v < -32768.0 || v > 32767.0) {
    out.overflow = true;
  } else {
    out.value = static_cast<std::int16_t>(v);
  }
  return out;
}

}  // namespace

ItemValue ParseItem(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i + 1 < text.size() && text[i] == '&') {
    const char kind = text[i + 1];
    const int base = (kind == 'H' || kind == 'h') ? 16 : (kind == 'O' || kind == 'o') ? 8 : 0;
    if (base == 0) return {};
    double v = 0;
    for (i += 2; i < text.size() && DigitValue(text[i]) < base; ++i) {
      v = std::min(v * base + DigitValue(text[i]), 1e9);  // past any 16-bit value already
    }
    return FromWhole(v);
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double v = 0;
  bool digits = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = std::min(v * 10 + (text[i] - '0'), 1e9);
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) {
      v += (text[i] - '0') * scale;
      digits = true;
    }
  }
  if (!digits) return {};
  // Rounding comes before the range test: -32768.4 still fits, while 32767.5 becomes 32768 and
  // overflows.
  v = std::round(v);  // halves away from zero
  return FromWhole(negative ? -v : v);
}

void ItemReader::SkipSpace() {
  for (;;) {
    const int ch = in_.peek();
    if (ch == ' ' || ch == '\t' || ch == '\r') {
      in_.get();
      // A lone CR ends a line as well; CR LF counts once, at its LF.
      if (ch == '\r' && in_.peek() != '\n') ++lineNow_;
    } else if (ch == '\n') {
      in_.get();
      ++lineNow_;
    } else {
      return;
    }
  }
}

bool ItemReader::AtEnd() {
  SkipSpace();
  const int ch = in_.peek();
  return ch == std::char_traits<char>::eof() || ch == kEndOfFileMark;
}

std::string ItemReader::Next() {
  SkipSpace();
  itemLine_ = lineNow_;
  ++count_;
  std::string text;
  for (;;) {
    const int ch = in_.peek();
    if (ch == std::char_traits<char>::eof() || ch == kEndOfFileMark) break;
    // One comma is taken per item: "1,,2" gives 1, empty, 2.
    if (ch == ',') {
      in_.get();
      break;
    }
    if (ch == '\r' || ch == '\n') break;  // the line end is skipped before the next item
    in_.get();
    // Excess characters are dropped but still read, so the next item starts in the right place.
    if (text.size() < kMaxItemText) text.push_back(static_cast<char>(ch));
  }
  return text;
}

}  // namespace tq780::console
