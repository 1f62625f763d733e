// The console's text screen as a model: 80 x 25 cells with PC text colours, a cursor and a
// text window. It is the single truth of what the screen shows; the terminal layer draws it
// and tests read it. Rows and columns count from 1.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "protocol/numbers.h"

namespace tq780 {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = 7;  // PC text colours 0..7 (0 black, 1 blue, .. 7 light grey)
  std::uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  Screen();

  // Whole screen blank in the current colours; cursor to the top of the text window.
  void Clear();
  // Rows from..to blanked in the current colours; the cursor does not move.
  void ClearRows(int from, int to);
  // Cursor to row, column (clamped to the screen).
  void Locate(int row, int col);
  void ShowCursor(bool visible) { cursorVisible_ = visible; }
  void SetColor(int fg, int bg);
  void Normal() { SetColor(7, 0); }
  void Reverse() { SetColor(0, 7); }
  // Output wraps and scrolls within rows top..bottom; the cursor goes to (top, 1).
  void SetWindow(int top, int bottom);
  void ResetWindow() { SetWindow(1, kRows); }

  // Writes at the cursor. A write that fills column 80 wraps at the next character (so a
  // full last row does not scroll); a write past the window's last row scrolls the window.
  void Write(std::string_view text);
  void WriteLine(std::string_view text);  // Write, then a line end
  void NewLine();
  void WriteAt(int row, int col, std::string_view text) {
    Locate(row, col);
    Write(text);
  }
  void WriteLineAt(int row, int col, std::string_view text) {
    Locate(row, col);
    WriteLine(text);
  }

  void Beep();
  int beeps() const { return beeps_; }

  // Reading the model.
  const Cell& At(int row, int col) const;
  std::string Row(int row) const;                     // the 80 characters of a row
  std::string Text(int row, int col, int len) const;  // len characters from row, col
  int cursorRow() const { return row_; }
  int cursorCol() const { return col_; }
  bool cursorVisible() const { return cursorVisible_; }
  int windowTop() const { return top_; }
  int windowBottom() const { return bottom_; }
  int fg() const { return fg_; }
  int bg() const { return bg_; }

  // Change tracking for the renderer: a bit per row written since the last TakeDirtyRows.
  std::uint32_t TakeDirtyRows() {
    const std::uint32_t d = dirty_;
    dirty_ = 0;
    return d;
  }
  void MarkAllDirty() { dirty_ = (1u << kRows) - 1; }

  // Screens that write progress while they send (the byte link, downloads) call Present so
  // that a terminal can show it; without a presenter it does nothing.
  void SetPresenter(std::function<void()> presenter) { presenter_ = std::move(presenter); }
  void Present() {
    if (presenter_) presenter_();
  }
  // Called on every Beep, so a terminal can sound it.
  void SetBeeper(std::function<void()> beeper) { beeper_ = std::move(beeper); }

 private:
  Cell& CellAt(int row, int col) { return cells_[(row - 1) * kCols + (col - 1)]; }
  void ScrollWindow();
  void Put(std::uint8_t ch);

  std::array<Cell, kRows * kCols> cells_;
  int row_ = 1, col_ = 1;
  bool pendingWrap_ = false;
  bool cursorVisible_ = true;
  int top_ = 1, bottom_ = kRows;
  std::uint8_t fg_ = 7, bg_ = 0;
  int beeps_ = 0;
  std::uint32_t dirty_ = 0;
  std::function<void()> presenter_;
  std::function<void()> beeper_;
};

}  // namespace tq780
