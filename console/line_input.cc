#include "console/line_input.h"

#include <cctype>
#include <utility>
#include <vector>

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
  Screen& s = c.screen;
  std::string line;
  // Where each echoed character landed: after one in column 80 the cursor stays there until
  // the next wraps, so Backspace cannot go by the cursor alone.
  std::vector<std::pair<int, int>> cells;
  s.ShowCursor(true);
  for (;;) {
    s.Present();
    const std::string key = c.keys.input().ReadKey(true);
    if (key.empty()) continue;
    const unsigned char ch = static_cast<unsigned char>(key[0]);
    if (ch == kKeyEnter) break;
    if (ch == 8 || ch == 127) {
      if (line.empty()) continue;
      line.pop_back();
      const auto [row, col] = cells.back();
      cells.pop_back();
      s.Locate(row, col);
      s.Write(" ");
      s.Locate(row, col);
      continue;
    }
    if (ch == 0 || ch >= 128 || ch < 32) continue;  // extended and function keys, controls
    line.push_back(static_cast<char>(ch));
    const int row = s.cursorRow(), col = s.cursorCol();
    s.Write(std::string(1, static_cast<char>(ch)));
    if (s.cursorRow() == row && s.cursorCol() < col) {  // the window scrolled
      for (auto& cell : cells) --cell.first;
    }
    if (s.cursorRow() == row && s.cursorCol() == col) {
      cells.emplace_back(row, col);  // column 80: the wrap waits for the next character
    } else {
      cells.emplace_back(s.cursorRow(), s.cursorCol() - 1);
    }
  }
  s.NewLine();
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
