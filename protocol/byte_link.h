// One byte at a time to the keyboard through the controller's data port, with the console's
// retries and status texts. The link-fail flag and the send slot live here for the whole run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "protocol/controller_port.h"
#include "protocol/screen.h"

namespace tq780 {

// Wait bounds, counted in status-port reads.
inline constexpr long kReadyWait = 65536;       // before writing, and for a stale byte
inline constexpr long kReplyWait = 6L * 65536;  // for the reply
inline constexpr long kCommandWait = 65536;     // for the controller to take a command
inline constexpr int kMaxResends = 6;           // a byte is tried at most seven times
inline constexpr int kPauseCounts = 1000;

// One exchange: the reply byte, or nothing when the keyboard did not answer (or the
// controller never became ready, or a byte stayed waiting).
std::optional<std::uint8_t> ExchangeRaw(ControllerPort& port, std::uint8_t byte);

// The exchange value: the reply (high half 0), or `value` unchanged without a reply.
std::int16_t ExchangeByte(ControllerPort& port, std::int16_t value);

// Writes a command to port 0x64 and waits until the controller has taken it. Returns false
// when the bound ran out; the caller goes on and the next exchange reports the failure.
bool WriteControllerCommand(ControllerPort& port, std::uint8_t command);

class ByteLink {
 public:
  ByteLink(ControllerPort& port, Screen& screen) : port_(port), screen_(screen) {}

  // Sends `byte` (through the send slot) with up to six resends, writing "STATUS:" and the
  // verdict at row 25, column 60. A byte is accepted only when the reply 0xFA was read. Sets
  // the link-fail flag when it gives up.
  void SendWithStatus(std::int16_t byte);
  // The same retries; writes "OUT :" and the byte at row 24, column 50 before every attempt.
  void SendWithTrace(std::int16_t byte);

  void WriteControllerCommand(std::uint8_t command) {
    tq780::WriteControllerCommand(port_, command);
  }

  // A program that must not keep an absent keyboard waiting, or that is asked to stop (the
  // command line), ends a transfer early: at the first byte never acknowledged when
  // `endAtFirstFailure` is set, and at the next frame boundary once `stopRequested` says so.
  // From then on the senders send nothing and set the link-fail flag, until Resume. The
  // console leaves both unset and sends every byte, as it always has.
  bool endAtFirstFailure = false;
  std::function<bool()> stopRequested;
  // Called by a transfer between two frames.
  void FrameBoundary() {
    if (!ended_ && stopRequested && stopRequested()) ended_ = stopped_ = true;
  }
  bool ended() const { return ended_; }
  bool stopped() const { return stopped_; }  // ended by stopRequested
  // The byte given up on that ended the transfer.
  std::optional<std::uint8_t> gaveUpOn() const { return gaveUpOn_; }
  // Bytes acknowledged since the link was made or resumed.
  long acknowledged() const { return acknowledged_; }
  void Resume() {
    ended_ = stopped_ = false;
    gaveUpOn_.reset();
    acknowledged_ = 0;
  }

  int linkFail = 0;           // 1 once a byte was never acknowledged; cleared by the screens
  std::int16_t sendSlot = 0;  // the byte in hand, read at every attempt
  int retryCount = 0;

  ControllerPort& port() { return port_; }
  Screen& screen() { return screen_; }

 private:
  bool Ended();  // the senders' early return
  void GaveUp(std::uint8_t byte);

  ControllerPort& port_;
  Screen& screen_;
  bool ended_ = false;
  bool stopped_ = false;
  std::optional<std::uint8_t> gaveUpOn_;
  long acknowledged_ = 0;
};

}  // namespace tq780
