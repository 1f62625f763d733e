// One byte at a time to the keyboard through the controller's data port, with the console's
// retries. The link draws nothing: it tells an observer of every attempt and returns what
// became of the byte.
#pragma once

#include <cstdint>
#include <optional>

#include "protocol/controller_port.h"

namespace tq780 {

// Wait bounds, counted in status-port reads.
inline constexpr long kReadyWait = 65536;       // before writing, and for a stale byte
inline constexpr long kReplyWait = 6L * 65536;  // for the reply
inline constexpr long kCommandWait = 65536;     // for the controller to take a command
inline constexpr int kMaxResends = 6;           // a byte is tried at most seven times
inline constexpr int kPauseCounts = 1000;
// The controller command that makes the next data byte its output port.
inline constexpr std::uint8_t kWriteOutputPortCommand = 0xD1;

// One exchange: the reply byte, or nothing when the keyboard did not answer (or the
// controller never became ready, or a byte stayed waiting).
std::optional<std::uint8_t> ExchangeRaw(ControllerPort& port, std::uint8_t byte);

// The exchange value: the reply (high half 0), or `value` unchanged without a reply.
std::int16_t ExchangeByte(ControllerPort& port, std::int16_t value);

// Writes a command to port 0x64 and waits until the controller has taken it. Returns false
// when the bound ran out; the caller goes on and the next exchange reports the failure.
bool WriteControllerCommand(ControllerPort& port, std::uint8_t command);

// What became of one byte sent with retries.
struct ByteResult {
  bool accepted = false;
  // The keyboard's reply to the last attempt; none when it did not answer.
  std::optional<std::uint8_t> reply;
  // The keyboard answered with its self-test code, or sent it on its own after the byte
  // went out: it restarted and lost the frame it was taking, so sending this byte again would
  // not do; the frame starts again instead.
  bool restarted = false;
  // The keyboard sent its self-test code on its own before the byte went out: the byte
  // reached a keyboard that had forgotten the frame before it (none lost when it is the
  // frame's first byte).
  bool restartedBefore = false;
};

// Told of every attempt, so that a program can show the link at work.
class LinkObserver {
 public:
  enum class Attempt { kAccepted, kResend, kGaveUp };
  virtual ~LinkObserver() = default;
  // SendWithStatus: after each attempt.
  virtual void StatusAttempt(Attempt attempt) = 0;
  // SendWithTrace: before each attempt, with the byte in hand.
  virtual void TraceAttempt(std::int16_t value) = 0;
};

class ByteLink {
 public:
  explicit ByteLink(ControllerPort& port, LinkObserver* observer = nullptr)
      : port_(port), observer_(observer) {}

  // Sends `byte` with up to six resends. A byte is accepted only when the reply 0xFA was
  // read.
  ByteResult SendWithStatus(std::int16_t byte);
  // The same retries, told to the observer's trace before every attempt.
  ByteResult SendWithTrace(std::int16_t byte);

  // After D1 the controller keeps the next data byte as its output port: that attempt never
  // reaches the keyboard, so the byte gets one try more, and the keyboard its seven.
  bool WriteControllerCommand(std::uint8_t command) {
    outputPortNext_ = command == kWriteOutputPortCommand;
    return tq780::WriteControllerCommand(port_, command);
  }

  ControllerPort& port() { return port_; }

 private:
  ByteResult Send(std::int16_t byte, bool trace);

  ControllerPort& port_;
  LinkObserver* observer_;
  bool outputPortNext_ = false;
  std::uint8_t previous_ = 0;  // the byte of the last exchange
};

}  // namespace tq780
