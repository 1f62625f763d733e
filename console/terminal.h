// The console on a terminal, through ncurses: draws the screen model (only the cells that
// changed), sounds its beeps and reads keys in the console's convention. While it is open it
// owns the terminal; the terminal is given back on Close, on exit, on SIGINT, SIGTERM, SIGHUP,
// SIGQUIT and on a crash.
#pragma once

#include <array>
#include <chrono>
#include <cstdio>
#include <string>

#include "console/key_input.h"
#include "console/screen.h"

namespace tq780::console {

class Terminal : public KeyInput {
 public:
  Terminal() = default;
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Takes over the terminal on `in` and `out` (stdin and stdout when null) and from then on
  // draws `screen`, which it hooks up as presenter and beeper. False, with a message, when
  // there is no usable terminal.
  bool Open(Screen& screen, std::string* error, std::FILE* in = nullptr, std::FILE* out = nullptr);
  // Draws what is left to draw and gives the terminal back. Safe to call twice.
  void Close();
  bool isOpen() const { return screen_ != nullptr; }

  // The screen's presenter: draws at most every few milliseconds, so a download that writes
  // its status for every byte stays cheap; a key read always draws first, and a changed
  // verdict on the status row is drawn at once.
  void Present();
  // Draws the changed cells and the cursor now.
  void Flush();
  void Beep();

  std::string ReadKey(bool wait) override;
  void SetEveryKeyRecorded(bool on) override;

  // Shortest time between two draws from Present.
  static constexpr std::chrono::milliseconds kPresentInterval{8};

 private:
  void DrawCell(int row, int col, const Cell& cell);
  void ShowTooSmall(int rows, int cols);
  void AskForRoom(std::FILE* out);
  bool StatusRowChanged() const;
  short PairFor(int fg, int bg);

  Screen* screen_ = nullptr;
  void* term_ = nullptr;  // the ncurses SCREEN
  int inFd_ = -1;
  std::array<Cell, Screen::kRows * Screen::kCols> drawn_{};
  bool drawnValid_ = false;
  bool tooSmall_ = false;
  int cursorShown_ = -1;  // what the terminal was last told: 0 hidden, 1 shown
  bool unicode_ = false;
  bool colors_ = false;
  std::array<std::array<short, 8>, 8> pairs_{};
  short nextPair_ = 1;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace tq780::console
