// Key capture from a terminal: each key the operator types in the terminal becomes what the
// attached keyboard sends, a press and a release in scan code set 1. A terminal reports no
// release, so one follows every press; a character typed with Shift (or Ctrl) is sent with
// that modifier held around it. On the simulated keyboard the bytes go through its
// controller; on a real one with no input device named they go to a data register of the
// source's own.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "console/key_input.h"
#include "console/keystroke_source.h"

namespace tq780 {
class TypingKeyboard;
}

namespace tq780::console {

// Shift-status bits a terminal key can hold, with the modifiers' set-1 make codes.
inline constexpr std::uint16_t kHeldLeftShift = 0x0002;  // set-1 2A
inline constexpr std::uint16_t kHeldLeftCtrl = 0x0100;   // set-1 1D

struct TerminalStroke {
  std::uint16_t held = 0;             // kHeldLeftShift, kHeldLeftCtrl or 0
  std::vector<std::uint8_t> press;    // set-1 bytes of the key's press (E0 first for grey keys)
  std::vector<std::uint8_t> release;  // and of its release
  bool operator==(const TerminalStroke&) const = default;
};

// One key as the key input delivers it (a character, 171..182 for F1..F12, or 0 and an
// extended code) to the set-1 bytes a US keyboard sends for it, with the modifier the
// terminal reported (Shift for capitals, shifted symbols and Shift+F keys; Ctrl for control
// characters and Ctrl+F keys). Nothing for keys it has no place for (Alt combinations,
// characters above 127).
std::optional<TerminalStroke> TranslateTerminalKey(std::string_view key);

class TerminalKeystrokeSource : public KeystrokeSource {
 public:
  // Polls between the steps of a keystroke: enough for capture to see each one.
  static constexpr int kHoldPolls = 4;

  // `sim` null: the source's own data register. `idle`: how long a poll sleeps when no key
  // is being sent and none was typed, so that an idle capture does not spin the processor.
  TerminalKeystrokeSource(TypingKeyboard* sim, KeyInput& keys,
                          std::chrono::microseconds idle = std::chrono::milliseconds(1));

  std::uint8_t ReadStatus() override;
  std::uint8_t ReadData() override;
  // One poll: the next step of the keystroke in hand, or the next key from the terminal.
  std::uint16_t ReadShiftWord() override;
  // The simulated system's keyboard buffer; the terminal's keys are the keyboard's.
  void FlushBuffer() override;
  // The rest of the keystroke in hand is sent at once.
  void Begin() override;
  // The reserved keys, typed in the terminal, are not sent but kept for TakeTerminalKey.
  std::string TakeTerminalKey(KeyInput& terminal) override;
  void ReserveTerminalKeys(std::vector<std::string> keys) override;

 private:
  struct Step {
    std::uint16_t shiftWord;
    std::vector<std::uint8_t> bytes;
  };
  void Queue(const TerminalStroke& stroke);
  void Apply(const Step& step);

  std::uint16_t ShiftWord() const;

  TypingKeyboard* sim_;
  KeyInput& keys_;
  std::uint8_t data_ = 0xD7;  // without the simulator: F11, which started capture, let go
  std::uint16_t shift_ = 0;
  std::chrono::microseconds idle_;
  std::deque<Step> steps_;
  int wait_ = 0;
  std::vector<std::string> reserved_;
  std::deque<std::string> kept_;  // reserved keys typed and not yet taken
};

}  // namespace tq780::console
