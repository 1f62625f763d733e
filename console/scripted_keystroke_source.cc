/*
 * Plays a list of steps against the reader's own polling. Send and Shift append steps, and each
 * ReadShiftWord counts down the current wait and applies the steps that are due, so no real time
 * passes.
 */
#include "console/scripted_keystroke_source.h"

namespace tq780::console {

namespace {
constexpr std::uint8_t kSet1F12 = 0x58;
}

ScriptedKeystrokeSource& ScriptedKeystrokeSource::Send(std::uint8_t set1Byte, int polls) {
  steps_.push_back({false, set1Byte, polls});
  return *this;
}

ScriptedKeystrokeSource& ScriptedKeystrokeSource::Shift(std::uint16_t word, int polls) {
  steps_.push_back({true, word, polls});
  return *this;
}

std::uint16_t ScriptedKeystrokeSource::ReadShiftWord() {
  ++polls_;
  if (finished_ && !overrun_) {
    overrun_ = true;
    data_ = kSet1F12;
  }
  // Taken before any step applies, so a new shift word is first seen by the next read.
  const std::uint16_t seen = word_;
  if (wait_ > 0) --wait_;
  while (wait_ == 0 && next_ < steps_.size()) {
    const Step& s = steps_[next_++];
    if (s.isShift) {
      word_ = s.value;
    } else {
      data_ = static_cast<std::uint8_t>(s.value);
    }
    wait_ = s.polls;
  }
  if (wait_ == 0 && next_ == steps_.size()) finished_ = true;
  return seen;
}

}  // namespace tq780::console
