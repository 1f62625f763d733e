#include "console/names.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tq780::console {
namespace {

// A byte held in a 16-bit entry, written as the console writes it ("1C", "5").
std::string ByteText(std::int16_t v) { return Hex(static_cast<std::uint16_t>(v)); }

// Shared by both running displays: `lineEnd` writes a line end after the text in place of
// the blank that separates names.
void Append(Screen& screen, RunningDisplay& d, int baseRow, std::string_view s, bool lineEnd) {
  if (s == "RESET") {
    d = RunningDisplay{};
    return;
  }
  const int k = static_cast<int>(s.size());
  d.width += k;
  if (d.width >= 80) {
    d.line = d.line + 1 == 2 ? 0 : d.line + 1;
    screen.Locate(baseRow + d.line, 1);
    screen.WriteLine(std::string(80, ' '));
  }
  d.row = baseRow + d.line;
  int col;
  if (d.width >= 80) {
    d.width = k;
    col = 1;
  } else {
    col = d.width - k + 1;
  }
  screen.Locate(d.row, col);
  if (lineEnd) {
    screen.WriteLine(s);
  } else {
    screen.Write(s);
    screen.Write(" ");
    d.width += 1;
  }
}

// The first name to write so that the names end in the two-line field of rows 22 and 23,
// where a name that would cross column 80 starts the second line.
int FirstNameToShow(const std::array<std::string, 31>& names, int n) {
  auto len = [&](int i) { return static_cast<int>(names[static_cast<std::size_t>(i)].size()); };
  int f = 1, w = 0;
  bool second = false;
  for (int i = 1; i <= n; ++i) {
    w += len(i) + 1;
    if (w >= 80 && w < 160 && !second) {
      second = true;
      w = len(i) + 81;
    } else if (w >= 160) {
      second = false;
      w = 0;
      for (int j = n; j >= 1; --j) {
        w += len(j) + 1;
        if (w >= 80 && w < 160 && !second) {
          second = true;
          w = len(j) + 81;
        } else if (w >= 160) {
          f = j + 1;
          break;
        }
      }
      if (f != 1) break;
    }
  }
  return f;
}

}  // namespace

void ShowCodeList(Screen& screen, const std::array<std::int16_t, 71>& codes) {
  const int n = std::clamp<int>(codes[0], 0, static_cast<int>(codes.size()) - 1);
  screen.SetWindow(19, 20);
  for (int i = std::max(1, n - 39); i <= n; ++i) {
    screen.Write(ByteText(codes[static_cast<std::size_t>(i)]) + "  ");
  }
  screen.ResetWindow();
}

void ShowNameList(Screen& screen, const std::array<std::string, 31>& names) {
  // A count beyond the list's 30 names shows what the list holds.
  const double v = std::strtod(names[0].c_str(), nullptr);
  const int n = std::isfinite(v) ? static_cast<int>(std::lround(std::clamp(v, 0.0, 30.0))) : 0;
  screen.SetWindow(22, 23);
  for (int i = FirstNameToShow(names, n); i <= n; ++i) {
    screen.Write(names[static_cast<std::size_t>(i)]);
    screen.Write(" ");
  }
  screen.ResetWindow();
}

void AppendCodeText(Screen& screen, RunningDisplay& display, std::string_view text) {
  Append(screen, display, 19, text, true);
}

void AppendNameText(Screen& screen, RunningDisplay& display, std::string_view text) {
  Append(screen, display, 22, text, false);
}

}  // namespace tq780::console
