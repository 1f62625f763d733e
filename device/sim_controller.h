// The PC keyboard controller in front of the simulated keyboard: status bits 0 and 1, the
// output buffer, the command port (D0, D1, A7, A8), a model of the system's keyboard
// interrupt handler, and the trace. Keys typed on the keyboard enter here too.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "device/keyboard_lock.h"
#include "device/link_trace.h"
#include "device/sim_keyboard.h"
#include "device/typing_keyboard.h"
#include "protocol/controller_port.h"

namespace tq780::sim {

class SimController : public ControllerPort, public TypingKeyboard {
 public:
  // `tracePath` empty: no trace.
  SimController(std::unique_ptr<SimKeyboard> keyboard, const std::string& tracePath);
  ~SimController() override;

  std::uint8_t ReadStatus() override;
  void WriteCommand(std::uint8_t b) override;
  void WriteData(std::uint8_t b) override;
  std::uint8_t ReadData() override;
  bool WaitStatus(std::uint8_t mask, std::uint8_t want, long reads) override;
  void HoldInterrupts() override;
  void ReleaseInterrupts() override;
  // A transfer unit holds the state file's lock, so that one program at a time talks to the
  // keyboard, and starts from the memory the file holds, so that what another program saved
  // is not written over. Nothing to lock for a keyboard without a state file.
  bool Open(std::string* error) override;
  void Close() override;

  // Keys typed on the keyboard: set-1 make or break bytes, sent as the keyboard sends them.
  void Type(std::uint8_t set1Byte) override;
  // The shift-status word (extended shift status, masked with 0xFF03) the capture reads.
  void SetShiftState(std::uint16_t word) override { shiftState_ = word; }
  std::uint16_t shiftState() const override { return shiftState_; }

  // Bytes the interrupt handler took since the last call (keystrokes, stray replies).
  std::deque<std::uint8_t> TakeHandled() override;

  SimKeyboard& keyboard() { return *keyboard_; }
  std::uint8_t outputPort() const { return outputPort_; }

 private:
  void Trace(const char* kind, std::uint8_t b);
  void Tick();        // one status read's worth of time
  void RunHandler();  // the interrupt handler takes a waiting byte unless held
  void Queue(std::uint8_t b, int delay);

  struct Pending {
    std::uint8_t byte;
    int delay;  // status reads before it reaches the output buffer
  };

  std::unique_ptr<SimKeyboard> keyboard_;
  KeyboardLock lock_;
  TraceFile trace_;
  ReplyWatch watch_;
  std::deque<Pending> pending_;
  bool outputFull_ = false;
  std::uint8_t dataRegister_ = 0;
  int inputBusy_ = 0;  // status reads until the controller has taken our byte
  bool held_ = false;
  bool nextToOutputPort_ = false;
  std::uint8_t outputPort_ = 0xDF;
  std::uint16_t shiftState_ = 0;
  std::deque<std::uint8_t> handled_;
};

}  // namespace tq780::sim
