/*
 * Carries a download over one session: Begin takes the hold, Command writes only while that hold
 * is good, and Keys sends the packets through a single Unit.
 */
#include "keyboard/session_transport.h"

#include <algorithm>

namespace tq780::keyboard {

Verdict SessionTransport::Begin() {
  // A hold left from an earlier Begin is destroyed first.
  hold_.emplace(session_);
  Verdict v;
  if (!hold_->ok()) {
    v.result = Result::kPortError;
    v.portError = hold_->error();
  }
  return v;
}

void SessionTransport::Command(std::uint8_t command) {
  // A port that is not ours hears nothing, not even a command.
  if (hold_ && hold_->ok()) session_.link().WriteControllerCommand(command);
}

Verdict SessionTransport::Keys(const Bytes& packets, const std::function<void()>& beforePacket) {
  constexpr std::size_t kPacketSize = 5;
  Unit unit(session_);
  for (std::size_t at = 0; at < packets.size(); at += kPacketSize) {
    if (beforePacket) beforePacket();
    // The last packet may be short: 12 bytes go as 5, 5 and 2.
    unit.Send(std::span(packets).subspan(at, std::min(kPacketSize, packets.size() - at)));
  }
  return unit.verdict();
}

}  // namespace tq780::keyboard
