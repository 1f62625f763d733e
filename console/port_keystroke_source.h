// Keystrokes read from the keyboard controller itself: the simulated keyboard's controller
// or, later, a real one. The shift-status word and the keyboard buffer are reached through
// the two functions given, since the controller port has neither.
#pragma once

#include <functional>

#include "console/keystroke_source.h"
#include "protocol/controller_port.h"

namespace tq780::console {

class PortKeystrokeSource : public KeystrokeSource {
 public:
  PortKeystrokeSource(ControllerPort& port, std::function<std::uint16_t()> shiftWord,
                      std::function<void()> flush)
      : port_(port), shiftWord_(std::move(shiftWord)), flush_(std::move(flush)) {}

  std::uint8_t ReadStatus() override { return port_.ReadStatus(); }
  std::uint8_t ReadData() override { return port_.ReadData(); }
  std::uint16_t ReadShiftWord() override { return shiftWord_ ? shiftWord_() : 0; }
  void FlushBuffer() override {
    if (flush_) flush_();
  }
  void Pause(int counts) override { port_.Pause(counts); }
  bool Open(std::string* error) override { return port_.Open(error); }
  void Close() override { port_.Close(); }

 private:
  ControllerPort& port_;
  std::function<std::uint16_t()> shiftWord_;
  std::function<void()> flush_;
};

}  // namespace tq780::console
