// Keystrokes of a real keyboard read from a Linux input device (TQ780_KEYS=evdev:PATH): each
// key event becomes the set-1 bytes the keyboard sends for it, and the tracked modifiers and
// lock keys the shift-status word. The same keys reach the terminal as well; those are
// dropped when the reader flushes the keyboard buffer.
#pragma once

#include <linux/input.h>
#include <sys/time.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/keystroke_source.h"

namespace tq780::console {

// The set-1 bytes of one key event (value 0 release, 1 press, 2 repeat) of Linux key `code`;
// nothing for keys without a set-1 code.
std::vector<std::uint8_t> Set1BytesOfKeyEvent(unsigned code, int value);

// The bit of the shift-status word that a key holds down, or 0.
std::uint16_t ShiftBitOfKey(unsigned code);

class EvdevKeystrokeSource : public KeystrokeSource {
 public:
  // Reads events from `fd` (non-blocking; the source owns it). `flushTerminal` drops the
  // keys that reached the terminal meanwhile.
  EvdevKeystrokeSource(int fd, std::function<void()> flushTerminal);
  ~EvdevKeystrokeSource() override;

  // The system's handler has always taken the byte: nothing waits.
  std::uint8_t ReadStatus() override;
  // The next byte the keyboard sent, or the last one again: the register keeps it.
  std::uint8_t ReadData() override;
  std::uint16_t ReadShiftWord() override;
  void FlushBuffer() override;
  void Begin() override;

 private:
  void ReadEvents();
  void Take(const input_event& e);

  // Data reads between two key events.
  static constexpr int kQuietReads = 8;

  int fd_;
  std::function<void()> flushTerminal_;
  std::deque<std::uint8_t> bytes_;
  // Before any event: F11, which started capture, let go. A 0 would read as a key pressed.
  std::uint8_t data_ = 0xD7;
  std::uint16_t shift_ = 0;
  int quiet_ = 0;
  timeval since_{};  // events before this are history
};

// Opens the source named by TQ780_KEYS ("evdev:/dev/input/eventN"); nothing (with `error`
// empty) when it is not set, nothing with `error` set when it cannot be opened.
std::unique_ptr<KeystrokeSource> OpenEvdevFromEnv(std::function<void()> flushTerminal,
                                                  std::string* error);

}  // namespace tq780::console
