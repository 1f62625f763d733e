// A keyboard whose keys the program presses for the operator (the simulated keyboard, typed
// on from the terminal), seen through its controller as the system's keyboard handler
// leaves it.
#pragma once

#include <cstdint>
#include <deque>

namespace tq780 {

class TypingKeyboard {
 public:
  virtual ~TypingKeyboard() = default;

  // Keys pressed and let go: set-1 make or break bytes, sent as the keyboard sends them.
  virtual void Type(std::uint8_t set1Byte) = 0;
  // The shift-status word (extended shift status, masked with 0xFF03) key capture reads.
  virtual void SetShiftState(std::uint16_t word) = 0;
  virtual std::uint16_t shiftState() const = 0;
  // Bytes the system's handler took since the last call (keystrokes, stray replies).
  virtual std::deque<std::uint8_t> TakeHandled() = 0;

  // The controller's status and data register, as for a reader of the port.
  virtual std::uint8_t ReadStatus() = 0;
  virtual std::uint8_t ReadData() = 0;
};

}  // namespace tq780
