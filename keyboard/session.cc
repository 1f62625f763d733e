/*
 * Carries one unit's bytes over the session's link and gathers the outcome in a single verdict.
 * The unit borrows the port when built; Boundary then asks between frames whether to go on, and
 * Send passes bytes on one by one. The session's ended_ flag is shared, so a unit built after it
 * is set starts out stopped.
 */
#include "keyboard/session.h"

namespace tq780::keyboard {

Unit::Unit(Session& session, Sender sender)
    : session_(session), sender_(sender), port_(session.link_.port()) {
  if (!port_.ok()) {
    verdict_.result = Result::kPortError;
    verdict_.portError = port_.error();
  } else if (session_.ended_) {
    verdict_.result = Result::kStopped;
  }
}

bool Unit::Boundary() {
  if (!session_.ended_ && session_.stop_ && session_.stop_()) {
    session_.ended_ = session_.stopped_ = true;
  }
  if (session_.ended_ && verdict_.ok()) verdict_.result = Result::kStopped;
  return !session_.ended_;
}

void Unit::Send(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t b : bytes) SendByte(b);
}

void Unit::SendByte(std::uint8_t byte) {
  // A port that is not ours hears nothing.
  if (!port_.ok()) return;
  if (session_.ended_) {
    if (verdict_.ok()) verdict_.result = Result::kStopped;
    return;
  }
  ByteLink& link = session_.link_;
  const ByteResult r =
      sender_ == Sender::kTrace ? link.SendWithTrace(byte) : link.SendWithStatus(byte);
  const long at = sent_++;
  if (r.accepted) {
    ++verdict_.acknowledged;
    return;
  }
  // Only the first failure is recorded; later bytes may still go out but cannot overwrite it.
  if (verdict_.ok()) {
    verdict_.result = r.reply ? Result::kRefused : Result::kNoAnswer;
    verdict_.byte = byte;
    verdict_.at = at;
    verdict_.reply = r.reply;
  }
  if (session_.endEarly_) session_.ended_ = true;
}

}  // namespace tq780::keyboard
