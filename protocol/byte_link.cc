#include "protocol/byte_link.h"

#include "protocol/frames.h"

namespace tq780 {
namespace {

// Only a reply that was read counts: the byte 0xFA sent without an answer is not accepted.
bool Acknowledged(const std::optional<std::uint8_t>& reply) { return reply && *reply == kAck; }

}  // namespace

std::optional<std::uint8_t> ExchangeRaw(ControllerPort& port, std::uint8_t byte) {
  std::optional<std::uint8_t> reply;
  if (!port.WaitStatus(kStatusInputFull, 0, kReadyWait)) return reply;
  port.HoldInterrupts();
  port.WriteData(byte);
  // A byte still waiting here would be taken for the reply: give up on it instead.
  if (port.WaitStatus(kStatusOutputFull, 0, kReadyWait) &&
      port.WaitStatus(kStatusOutputFull, kStatusOutputFull, kReplyWait)) {
    reply = port.ReadData();
  }
  port.ReleaseInterrupts();
  return reply;
}

std::int16_t ExchangeByte(ControllerPort& port, std::int16_t value) {
  const auto reply = ExchangeRaw(port, static_cast<std::uint8_t>(value & 0xFF));
  return reply ? static_cast<std::int16_t>(*reply) : value;
}

bool WriteControllerCommand(ControllerPort& port, std::uint8_t command) {
  port.WriteCommand(command);
  return port.WaitStatus(kStatusInputFull, 0, kCommandWait);
}

bool ByteLink::Ended() {
  if (ended_) linkFail = 1;
  return ended_;
}

void ByteLink::GaveUp(std::uint8_t byte) {
  linkFail = 1;
  if (!endAtFirstFailure) return;
  ended_ = true;
  gaveUpOn_ = byte;
}

void ByteLink::SendWithStatus(std::int16_t byte) {
  if (Ended()) return;
  sendSlot = byte;
  retryCount = 0;
  for (;;) {
    const auto reply = ExchangeRaw(port_, static_cast<std::uint8_t>(sendSlot & 0xFF));
    port_.Pause(kPauseCounts);
    screen_.WriteAt(25, 60, "STATUS:");
    if (Acknowledged(reply)) {
      screen_.Write("Linking       ");
      retryCount = 0;
      ++acknowledged_;
      screen_.Present();
      return;
    }
    if (retryCount > kMaxResends - 1) {
      GaveUp(static_cast<std::uint8_t>(sendSlot & 0xFF));
      screen_.Write("No Responce  ");
      screen_.Present();
      return;
    }
    ++retryCount;
    screen_.Write("Resend       ");
    screen_.Present();
  }
}

void ByteLink::SendWithTrace(std::int16_t byte) {
  if (Ended()) return;
  sendSlot = byte;
  retryCount = 0;
  for (;;) {
    const std::int16_t value = sendSlot;
    screen_.WriteLineAt(24, 50, "OUT :" + Hex(static_cast<std::uint16_t>(value)));
    screen_.Present();
    const auto reply = ExchangeRaw(port_, static_cast<std::uint8_t>(value & 0xFF));
    port_.Pause(kPauseCounts);
    if (Acknowledged(reply)) {
      retryCount = 0;
      ++acknowledged_;
      return;
    }
    if (retryCount > kMaxResends - 1) {
      GaveUp(static_cast<std::uint8_t>(value & 0xFF));
      return;
    }
    ++retryCount;
  }
}

}  // namespace tq780
