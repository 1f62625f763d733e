/*
 * Paints the layout form and keeps the selected key's label and panel in step with the editor's
 * state. RedrawEditor draws the form first and the selection over it, and skips the selection when
 * the form cannot be read. MoveSelection expects that screen to be up already: it updates
 * e.previous and e.selected, then has ShowSelectedKey repaint both labels and the panel.
 * DrawPositionCodeGrid uses no editor state, only the codes and counts it is given.
 */
#include "console/layout_screen.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "console/key_slots.h"
#include "console/names.h"
#include "keyboard/data_files.h"
#include "protocol/input_file.h"

namespace tq780::console {

std::string KeyLabel(int keyNumber) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3d ", keyNumber);
  return buf;
}

std::optional<std::vector<std::string>> ReadLayoutForm(const std::string& path) {
  // A FIFO or a device in its place would hold the screen; it is refused unread.
  const FileRead file = ReadRegularFile(path, kDataFileLimit);
  if (file.result != FileRead::kOk) return std::nullopt;
  std::istringstream in(file.text);
  std::vector<std::string> lines;
  std::string line;
  // The count is tested before getline, so lines past the sixteenth are never taken. A last line
  // without a line end still counts.
  while (static_cast<int>(lines.size()) < kLayoutFormLines && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > static_cast<std::size_t>(Screen::kCols)) line.resize(Screen::kCols);
    lines.push_back(line);
  }
  if (static_cast<int>(lines.size()) < kLayoutFormLines) return std::nullopt;
  return lines;
}

void ShowLayoutFormFailure(Screen& s) {
  s.Normal();
  s.Clear();
  s.WriteLineAt(1, 1, std::string("LOAD ") + kLayoutFormFile + " FILE FAILURE.");
}

bool DrawLayoutScreen(Console& c) {
  Screen& s = c.screen;
  s.Normal();
  s.Clear();
  const auto form = ReadLayoutForm(keyboard::FindDataFile(c.dataFolders, kLayoutFormFile));
  if (!form) {
    s.Beep();
    ShowLayoutFormFailure(s);
    return false;
  }
  for (int i = 1; i <= kLayoutFormLines; ++i) {
    s.WriteAt(i, 1, (*form)[static_cast<std::size_t>(i - 1)]);
  }
  s.WriteAt(24, 1, kPromptLine);
  return true;
}

void RedrawEditor(Console& c, Editor& e) {
  e.formMissing = !DrawLayoutScreen(c);
  if (!e.formMissing) ShowSelectedKey(c, e);
}

void ShowSelectedKey(Console& c, const Editor& e) {
  Screen& s = c.screen;
  // e.selected counts from 0 while the key map is indexed by key number, hence the + 1.
  const KeySlot& slot = e.keyMap[static_cast<std::size_t>(e.selected + 1)];
  s.ShowCursor(false);
  // The old label is written first. When both are the same key, as after a refused move, the
  // reverse label then lands on top and the key stays marked.
  s.Locate(LabelRow(e.previous), LabelCol(e.previous));
  s.Normal();
  s.Write(KeyLabel(e.previous + 1));
  s.Locate(LabelRow(e.selected), LabelCol(e.selected));
  s.Reverse();
  s.Write(KeyLabel(e.selected + 1));
  s.Normal();

  const auto codes = ShownCodes(slot);
  s.WriteAt(17, 1, std::string(18, ' '));
  s.WriteLineAt(17, 1, "KEY POSITION : " + FormatNumber(e.selected + 1));
  s.WriteAt(18, 1, std::string(25, ' '));
  s.WriteAt(18, 1, "SCAN CODE LENGTH [MAX.64]:" + FormatNumber(codes[0]));
  s.ClearRows(19, 23);
  s.Locate(19, 1);
  ShowCodeList(s, codes);
  ShowNameList(s, ShownNames(slot));
  s.WriteLineAt(21, 1, "KEY STROKE LENGTH [MAX.21]:" + FormatNumber(slot.strokeCount()));
  s.ResetWindow();
}

void MoveSelection(Console& c, Editor& e, Direction direction) {
  const int s = e.selected + 1;
  e.previous = e.selected;
  int next = s;
  switch (direction) {
    case Direction::kUp:
      next = s - 1;
      break;
    case Direction::kDown:
      next = s + 1;
      break;
    case Direction::kLeft:
      // Key 10 is in column 1, row 2, so left gives key 3. From key 7, in column 0, the result
      // falls outside the key range and is refused below.
      next = layout::KeyAt(layout::KeyColumn(s) - 1, layout::KeyRow(s));
      break;
    case Direction::kRight:
      next = layout::KeyAt(layout::KeyColumn(s) + 1, layout::KeyRow(s));
      break;
  }
  if (next < 1 || next > layout::kKeyCount) {
    c.screen.Beep();
    ShowStatusMessage(c, "OUT OF RANGE   ");
  } else {
    e.selected = next - 1;
    ShowStatusMessage(c, "SELECT KEY     ");
  }
  ShowSelectedKey(c, e);
}

void ShowStatusMessage(Console& c, std::string_view text) { c.screen.WriteAt(24, 65, text); }

void DrawPositionCodeGrid(Screen& s, std::span<const int> positionCodes,
                          std::span<const int> pressCounts) {
  for (int col = 0; col < layout::kGridColumns; ++col) {
    for (int row = 0; row < layout::kGridRows; ++row) {
      const auto p = static_cast<std::size_t>(layout::KeyAt(col, row) - 1);
      if (p >= positionCodes.size()) continue;
      const unsigned code = static_cast<unsigned>(positionCodes[p]) & 0xFF;
      if (code == 0x60) continue;
      s.Locate(2 * row + 6, 3 * col + 43);
      const int presses = p < pressCounts.size() ? pressCounts[p] : 0;
      if (presses != 0) {
        // Adding 8 keeps the remainder in 0..7 even for a negative count. 8 presses give 0, which
        // becomes 1 because black on black would hide the code; 9 also gives 1.
        const int bg = ((presses % 8) + 8) % 8;
        s.SetColor(0, bg == 0 ? 1 : bg);
      }
      s.WriteLine(Hex2(code));
      // Otherwise the next code with no presses would take over this one's colours.
      s.Normal();
    }
  }
}

}  // namespace tq780::console
