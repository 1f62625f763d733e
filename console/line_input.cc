#include "console/line_input.h"

#include <cctype>

namespace tq780::console {
namespace {

// Leading and trailing blanks are allowed around the number, nothing else.
bool ParseWhole(const std::string& text, std::int16_t* out) {
  std::size_t i = 0, end = text.size();
  while (i < end && text[i] == ' ') ++i;
  while (end > i && text[end - 1] == ' ') --end;
  if (i == end) return false;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  if (i == end) return false;
  long v = 0;
  for (; i < end; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    v = v * 10 + (text[i] - '0');
    if (v > 32768) return false;
  }
  if (negative) v = -v;
  if (v < -32768 || v > 32767) return false;
  *out = static_cast<std::int16_t>(v);
  return true;
}

}  // namespace

std::string ReadLine(Console& c) {
  std::string line;
  c.screen.ShowCursor(true);
  for (;;) {
    c.screen.Present();
    const std::string key = c.keys.ReadKey(true);
    if (key.empty()) continue;
    const unsigned char ch = static_cast<unsigned char>(key[0]);
    if (ch == kKeyEnter) break;
    if (ch == 8 || ch == 127) {
      if (line.empty()) continue;
      line.pop_back();
      const int col = c.screen.cursorCol();
      if (col > 1) {
        c.screen.Locate(c.screen.cursorRow(), col - 1);
        c.screen.Write(" ");
        c.screen.Locate(c.screen.cursorRow(), col - 1);
      }
      continue;
    }
    if (ch == 0 || ch >= 128 || ch < 32) continue;  // extended and function keys, controls
    line.push_back(static_cast<char>(ch));
    c.screen.Write(std::string(1, static_cast<char>(ch)));
  }
  c.screen.NewLine();
  return line;
}

std::int16_t InputNumber(Console& c, std::string_view prompt) {
  const int row = c.screen.cursorRow(), col = c.screen.cursorCol();
  for (;;) {
    c.screen.Locate(row, col);
    c.screen.Write(prompt);
    const std::string answer = ReadLine(c);
    std::int16_t value = 0;
    if (ParseWhole(answer, &value)) return value;
    c.screen.Beep();
    c.screen.Locate(row, col + static_cast<int>(prompt.size()));
    c.screen.Write(std::string(answer.size(), ' '));
  }
}

}  // namespace tq780::console
