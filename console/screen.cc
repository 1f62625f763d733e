/*
 * Keeps the cells, cursor and text window in step. Text goes through Put, which stores one cell
 * and, at column 80, only notes that a wrap is due; the next character or line end carries it out
 * through NewLine, which moves down or scrolls. Each change to a cell also sets its row's dirty
 * bit, so the renderer can redraw just those rows.
 */
#include "console/screen.h"

#include <algorithm>
#include <cstdio>

namespace tq780 {

Screen::Screen() { MarkAllDirty(); }

void Screen::Clear() {
  for (Cell& c : cells_) c = Cell{' ', fg_, bg_};
  MarkAllDirty();
  row_ = top_;
  col_ = 1;
  pendingWrap_ = false;
}

void Screen::ClearRows(int from, int to) {
  from = std::clamp(from, 1, kRows);
  to = std::clamp(to, 1, kRows);
  for (int r = from; r <= to; ++r) {
    for (int c = 1; c <= kCols; ++c) CellAt(r, c) = Cell{' ', fg_, bg_};
    dirty_ |= 1u << (r - 1);
  }
}

void Screen::Locate(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
  pendingWrap_ = false;
}

void Screen::SetColor(int fg, int bg) {
  fg_ = static_cast<std::uint8_t>(fg & 7);
  bg_ = static_cast<std::uint8_t>(bg & 7);
}

void Screen::SetWindow(int top, int bottom) {
  top_ = std::clamp(top, 1, kRows);
  // Clamped against the new top, so a bottom above it gives a window of one row, never an inverted
  // one.
  bottom_ = std::clamp(bottom, top_, kRows);
  Locate(top_, 1);
}

void Screen::ScrollWindow() {
  for (int r = top_; r < bottom_; ++r)
    for (int c = 1; c <= kCols; ++c) CellAt(r, c) = CellAt(r + 1, c);
  for (int c = 1; c <= kCols; ++c) CellAt(bottom_, c) = Cell{' ', fg_, bg_};
  for (int r = top_; r <= bottom_; ++r) dirty_ |= 1u << (r - 1);
}

void Screen::NewLine() {
  pendingWrap_ = false;
  col_ = 1;
  // Only the window's bottom row scrolls. A cursor placed below the window moves down without
  // scrolling and stays on row 25 once there.
  if (row_ == bottom_) {
    ScrollWindow();
  } else if (row_ < kRows) {
    ++row_;
  }
}

void Screen::Put(std::uint8_t ch) {
  if (pendingWrap_) NewLine();
  CellAt(row_, col_) = Cell{ch, fg_, bg_};
  dirty_ |= 1u << (row_ - 1);
  if (col_ == kCols) {
    pendingWrap_ = true;
  } else {
    ++col_;
  }
}

void Screen::Write(std::string_view text) {
  for (char ch : text) Put(static_cast<std::uint8_t>(ch));
}

void Screen::WriteLine(std::string_view text) {
  Write(text);
  NewLine();
}

void Screen::Beep() {
  ++beeps_;
  if (beeper_) beeper_();
}

const Cell& Screen::At(int row, int col) const {
  row = std::clamp(row, 1, kRows);
  col = std::clamp(col, 1, kCols);
  return cells_[(row - 1) * kCols + (col - 1)];
}

std::string Screen::Row(int row) const { return Text(row, 1, kCols); }

std::string Screen::Text(int row, int col, int len) const {
  std::string s;
  // Stops at column 80, so the result can be shorter than len.
  for (int c = col; c < col + len && c <= kCols; ++c) s.push_back(static_cast<char>(At(row, c).ch));
  return s;
}

}  // namespace tq780
