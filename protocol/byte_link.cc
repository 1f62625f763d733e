#include "protocol/byte_link.h"

#include "protocol/frames.h"

namespace tq780 {
namespace {

constexpr std::uint8_t kResetByte = 0xFF;

}  // namespace

std::optional<std::uint8_t> ExchangeRaw(ControllerPort& port, std::uint8_t byte) {
  std::optional<std::uint8_t> reply;
  // This exit comes before HoldInterrupts, so it owes no release; every later path runs through
  // the one below.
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
  // For value 0x01F4 the byte sent is F4: a reply FE returns 0x00FE, silence returns 0x01F4 with
  // its high half intact.
  return reply ? static_cast<std::int16_t>(*reply) : value;
}

bool WriteControllerCommand(ControllerPort& port, std::uint8_t command) {
  port.WriteCommand(command);
  return port.WaitStatus(kStatusInputFull, 0, kCommandWait);
}

ByteResult ByteLink::Send(std::int16_t byte, bool trace) {
  using Attempt = LinkObserver::Attempt;
  const auto b = static_cast<std::uint8_t>(byte & 0xFF);
  ByteResult result;
  const int maxResends = kMaxResends + (outputPortNext_ ? 1 : 0);
  outputPortNext_ = false;
  for (int resends = 0;; ++resends) {
    if (trace && observer_) observer_->TraceAttempt(byte);
    result.reply = ExchangeRaw(port_, b);
    port_.Pause(kPauseCounts);
    // The reset command's own AA (its answer, or the code that follows it) is no restart in
    // the middle of a frame; any other AA, read as the answer or sent on its own around
    // this exchange, is.
    using Restart = ControllerPort::Restart;
    const Restart seen = port_.TakeRestartSeen();  // taken in every case: it is said once
    const bool afterReset = b == kResetByte || previous_ == kResetByte;
    previous_ = b;
    result.restarted =
        !afterReset && (result.reply == kSelfTestPassed || seen == Restart::kAfterReply);
    result.restartedBefore = !afterReset && !result.restarted && seen == Restart::kBeforeWrite;
    if (result.restarted) result.reply = kSelfTestPassed;
    // Only a reply that was read counts: the byte 0xFA sent without an answer is not accepted.
    result.accepted = !result.restarted && result.reply && *result.reply == kAck;
    const bool last = resends == maxResends || result.restarted || result.restartedBefore;
    if (!trace && observer_) {
      observer_->StatusAttempt(result.accepted ? Attempt::kAccepted
                               : result.restarted || result.restartedBefore || !last
                                   ? Attempt::kResend
                                   : Attempt::kGaveUp);
    }
    if (result.accepted || last) return result;
  }
}

ByteResult ByteLink::SendWithStatus(std::int16_t byte) { return Send(byte, false); }

ByteResult ByteLink::SendWithTrace(std::int16_t byte) { return Send(byte, true); }

}  // namespace tq780
