// A keyboard controller whose keyboard answers from the fuzz input: for every byte written,
// one input byte says whether a reply comes (low bit set) and the next is the reply. When the
// input is used up the keyboard is silent. It counts what a verdict may rest on: the bytes
// written and the acknowledge codes actually read back.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "console/keystroke_source.h"
#include "protocol/controller_port.h"

namespace tq780::fuzz {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::optional<std::uint8_t> Next() {
    if (at_ >= size_) return std::nullopt;
    return data_[at_++];
  }
  bool empty() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

class FuzzPort : public ControllerPort {
 public:
  explicit FuzzPort(Input& input) : input_(input) {}

  // A reply reaches the output buffer one status read after its byte was written, as it
  // takes the keyboard a moment to answer.
  std::uint8_t ReadStatus() override {
    if (!pending_) return 0;
    if (delay_ > 0) {
      --delay_;
      return 0;
    }
    return kStatusOutputFull;
  }
  // The same outcome as that many reads, decided at once: the status is empty for `delay_`
  // reads, then full for as long as a reply waits.
  bool WaitStatus(std::uint8_t mask, std::uint8_t want, long reads) override {
    for (long i = 0; i < reads; ++i) {
      const std::uint8_t status = pending_ && i >= delay_ ? kStatusOutputFull : 0;
      if ((status & mask) == want) {
        delay_ = delay_ > i + 1 ? delay_ - (i + 1) : 0;
        return true;
      }
      if (i >= delay_) break;  // nothing changes after this read
    }
    delay_ = 0;
    return false;
  }
  void WriteCommand(std::uint8_t) override {}
  void WriteData(std::uint8_t) override {
    ++written;
    pending_ = false;
    const auto says = input_.Next();
    if (!says || !(*says & 1)) return;
    if (const auto reply = input_.Next()) {
      data_ = *reply;
      pending_ = true;
      delay_ = 1;
    }
  }
  std::uint8_t ReadData() override {
    if (pending_ && delay_ == 0 && data_ == 0xFA) ++acksRead;
    pending_ = false;
    return data_;
  }
  void HoldInterrupts() override {}
  void ReleaseInterrupts() override {}

  int written = 0;
  int acksRead = 0;

 private:
  Input& input_;
  bool pending_ = false;
  long delay_ = 0;
  std::uint8_t data_ = 0;
};

// Keystrokes from the fuzz input: status, data and shift words as they come. When the input
// is used up the keyboard sends F12 and the PC's terminal F10, so every reader comes to an
// end.
class FuzzKeystrokes : public console::KeystrokeSource {
 public:
  explicit FuzzKeystrokes(Input& input) : input_(input) {}

  std::uint8_t ReadStatus() override {
    if (input_.empty()) return ++tail_ % 2 ? kStatusOutputFull : 0;
    return *input_.Next() & kStatusOutputFull;
  }
  std::uint8_t ReadData() override {
    if (input_.empty()) return tail_ % 4 < 2 ? 0x58 : 0xD8;  // F12 press, release
    return *input_.Next();
  }
  std::uint16_t ReadShiftWord() override {
    const auto lo = input_.Next(), hi = input_.Next();
    return static_cast<std::uint16_t>((hi.value_or(0) << 8) | lo.value_or(0));
  }
  void FlushBuffer() override {}
  std::string TakeTerminalKey(console::KeyInput&) override {
    if (!input_.empty()) return "";
    return std::string(1, static_cast<char>(180));  // F10
  }

 private:
  Input& input_;
  unsigned tail_ = 0;
};

}  // namespace tq780::fuzz
