// Where key capture and the key press test read keystrokes: the keyboard controller's data
// register and status as the system's keyboard handler leaves them, and the extended
// shift-status word. Each place the keystrokes can come from (the controller port, a
// script, the terminal on the simulated keyboard, an input device) implements these reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/key_input.h"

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
  // A reader (capture, the key press test) starts watching. A source that sends its
  // keystrokes step by step finishes the one in hand, so no stale press is waiting.
  virtual void Begin() {}
  // The short pause after a data read, in loop counts.
  virtual void Pause(int counts) { (void)counts; }

  // A key typed at the PC's own terminal while the keyboard is read, or "" when none is
  // waiting. Where the terminal is apart from the keyboard that is simply its next key. A
  // source that is fed by the terminal itself (the simulated keyboard) hands back only the
  // keys given to ReserveTerminalKeys and sends every other key to the keyboard.
  virtual std::string TakeTerminalKey(KeyInput& terminal) { return terminal.ReadKey(false); }
  // Keeps `keys` at the PC while they are reserved (none ends the reservation).
  virtual void ReserveTerminalKeys(std::vector<std::string> keys) { (void)keys; }

  // A source that reads a keyboard port the system lends out borrows it for one test and
  // gives it back afterwards. Open returns false (and sets `error`) when it cannot.
  virtual bool Open(std::string* error) {
    (void)error;
    return true;
  }
  virtual void Close() {}
};

}  // namespace tq780::console
