#include "protocol/byte_link.h"

namespace tq780 {
namespace {

// Reads the status port up to `reads` times until (status & mask) == want.
bool WaitStatus(ControllerPort& port, std::uint8_t mask, std::uint8_t want, long reads) {
  for (long i = 0; i < reads; ++i) {
    if ((port.ReadStatus() & mask) == want) return true;
  }
  return false;
}

}  // namespace

std::optional<std::uint8_t> ExchangeRaw(ControllerPort& port, std::uint8_t byte) {
  std::optional<std::uint8_t> reply;
  if (!WaitStatus(port, kStatusInputFull, 0, kReadyWait)) return reply;
  port.HoldInterrupts();
  port.WriteData(byte);
  // A byte still waiting here would be taken for the reply: give up on it instead.
  if (WaitStatus(port, kStatusOutputFull, 0, kReadyWait) &&
      WaitStatus(port, kStatusOutputFull, kStatusOutputFull, kReplyWait)) {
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
  return WaitStatus(port, kStatusInputFull, 0, kCommandWait);
}

void ByteLink::SendWithStatus(std::int16_t byte) {
  sendSlot = byte;
  retryCount = 0;
  for (;;) {
    const std::int16_t value = ExchangeByte(port_, sendSlot);
    port_.Pause(kPauseCounts);
    screen_.WriteAt(25, 60, "STATUS:");
    if (value == kAckValue) {
      screen_.Write("Linking       ");
      retryCount = 0;
      screen_.Present();
      return;
    }
    if (retryCount > kMaxResends - 1) {
      linkFail = 1;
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
  sendSlot = byte;
  retryCount = 0;
  for (;;) {
    const std::int16_t value = sendSlot;
    screen_.WriteLineAt(24, 50, "OUT :" + Hex(static_cast<std::uint16_t>(value)));
    screen_.Present();
    const std::int16_t reply = ExchangeByte(port_, value);
    port_.Pause(kPauseCounts);
    if (reply == kAckValue) {
      retryCount = 0;
      return;
    }
    if (retryCount > kMaxResends - 1) {
      linkFail = 1;
      return;
    }
    ++retryCount;
  }
}

}  // namespace tq780
