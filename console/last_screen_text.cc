/*
 * Finds the last row with text, then copies the rows above and including it as ASCII.
 */
#include "console/last_screen_text.h"

#include "console/cp437.h"

namespace tq780::console {

std::string LastScreenText(const Screen& screen) {
  std::string out;
  int last = 0;
  for (int r = 1; r <= Screen::kRows; ++r) {
    if (screen.Row(r).find_first_not_of(' ') != std::string::npos) last = r;
  }
  for (int r = 1; r <= last; ++r) {
    std::string row;
    for (int c = 1; c <= Screen::kCols; ++c) row.push_back(Cp437ToAscii(screen.At(r, c).ch));
    // On a blank row npos + 1 wraps to 0, so everything is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    out += row + "\n";
  }
  return out;
}

}  // namespace tq780::console
