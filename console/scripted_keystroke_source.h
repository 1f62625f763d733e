// A keystroke source for tests: a list of bytes the keyboard sends and shift-status words.
// Time is counted in reads of the shift-status word, which capture makes once per poll:
// each step takes effect after a read, and the next one `polls` reads later. The data
// register keeps the last byte, as a controller's does; no byte is ever left waiting.
#pragma once

#include <cstdint>
#include <vector>

#include "console/keystroke_source.h"

namespace tq780::console {

class ScriptedKeystrokeSource : public KeystrokeSource {
 public:
  static constexpr int kHold = 2;  // polls between steps unless told otherwise

  // The keyboard sends `set1Byte`; the next step follows `polls` polls later (0: at once;
  // the last step needs at least 1).
  ScriptedKeystrokeSource& Send(std::uint8_t set1Byte, int polls = kHold);
  // The shift-status word becomes `word`.
  ScriptedKeystrokeSource& Shift(std::uint16_t word, int polls = kHold);
  // A press and a release of one key (set-1 make code).
  ScriptedKeystrokeSource& Tap(std::uint8_t make) { return Send(make).Send(make | 0x80); }

  std::uint8_t ReadStatus() override { return 0; }
  std::uint8_t ReadData() override { return data_; }
  std::uint16_t ReadShiftWord() override;
  void FlushBuffer() override {}

  // True when the reader polled on after the last step had run out its polls; the source
  // then sends F12 so that a capture cannot hang.
  bool overrun() const { return overrun_; }
  int polls() const { return polls_; }

 private:
  struct Step {
    bool isShift;
    std::uint16_t value;
    int polls;
  };
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  int wait_ = 0;
  std::uint8_t data_ = 0xD7;  // the release of the F11 that started capture
  std::uint16_t word_ = 0;
  bool finished_ = false;
  bool overrun_ = false;
  int polls_ = 0;
};

}  // namespace tq780::console
