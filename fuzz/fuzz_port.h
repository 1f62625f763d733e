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

  std::uint8_t ReadStatus() override { return pending_ ? kStatusOutputFull : 0; }
  void WriteCommand(std::uint8_t) override {}
  void WriteData(std::uint8_t) override {
    ++written;
    pending_ = false;
    const auto says = input_.Next();
    if (!says || !(*says & 1)) return;
    if (const auto reply = input_.Next()) {
      data_ = *reply;
      pending_ = true;
    }
  }
  std::uint8_t ReadData() override {
    if (pending_ && data_ == 0xFA) ++acksRead;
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
