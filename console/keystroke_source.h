// Where key capture and the key press test read keystrokes: the keyboard controller's data
// register and status as the system's keyboard handler leaves them, and the extended
// shift-status word. Each place the keystrokes can come from (the controller port, a
// script, the terminal on the simulated keyboard, an input device) implements these reads.
#pragma once

#include <cstdint>

namespace tq780::console {

class KeystrokeSource {
 public:
  virtual ~KeystrokeSource() = default;

  // Port 0x64: bit 0 set while a byte waits for the system's keyboard handler.
  virtual std::uint8_t ReadStatus() = 0;
  // Port 0x60: the last byte the keyboard sent; the register keeps it after the handler
  // has taken it.
  virtual std::uint8_t ReadData() = 0;
  // The extended shift-status word (right Shift bit 0, left Shift bit 1, left Ctrl bit 8,
  // left Alt bit 9, right Ctrl 10, right Alt 11, Scroll 12, Num 13, Caps 14, SysReq 15).
  // Capture reads it once per poll.
  virtual std::uint16_t ReadShiftWord() = 0;
  // Drops what the system's keyboard handler has put into the ordinary keyboard buffer.
  virtual void FlushBuffer() = 0;
  // The short pause after a data read, in loop counts.
  virtual void Pause(int counts) { (void)counts; }
};

}  // namespace tq780::console
