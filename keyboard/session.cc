#include "keyboard/session.h"

#include "protocol/frames.h"

namespace tq780::keyboard {

const PortBorrow& Session::Acquire() {
  if (holds_++ == 0) borrow_.emplace(link_.port());
  return *borrow_;
}

void Session::Release() {
  if (--holds_ == 0) borrow_.reset();
}

Unit::Unit(Session& session, Sender sender)
    : session_(session), sender_(sender), port_(session.Acquire()) {
  if (!port_.ok()) {
    verdict_.result = Result::kPortError;
    verdict_.portError = port_.error();
  } else if (session_.ended_) {
    verdict_.result = Result::kStopped;
  }
}

bool Session::Boundary() {
  if (!ended_ && stop_ && stop_()) ended_ = stopped_ = true;
  return !ended_;
}

bool Unit::Boundary() {
  const bool going = session_.Boundary();
  if (!going && verdict_.ok()) verdict_.result = Result::kStopped;
  return going;
}

void Unit::Send(std::span<const std::uint8_t> bytes) {
  const long start = sent_;
  const long acknowledged = verdict_.acknowledged;
  for (int restarts = 0;; ++restarts) {
    bool restarted = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (!SendByte(bytes[i], i == 0)) {
        restarted = true;
        break;
      }
    }
    if (!restarted) return;
    // What the keyboard took of the frame is gone with its restart.
    const long at = sent_ - 1;
    sent_ = start;
    verdict_.acknowledged = acknowledged;
    if (restarts == kMaxFrameRestarts) {
      if (verdict_.ok()) {
        verdict_.result = Result::kRestarted;
        verdict_.byte = bytes[static_cast<std::size_t>(at - start)];
        verdict_.at = at;
        verdict_.reply = kSelfTestPassed;
      }
      sent_ = start + static_cast<long>(bytes.size());
      if (session_.endEarly_) session_.ended_ = true;
      return;
    }
  }
}

bool Unit::SendByte(std::uint8_t byte, bool first) {
  // A port that is not ours hears nothing.
  if (!port_.ok()) return true;
  if (session_.ended_) {
    if (verdict_.ok()) verdict_.result = Result::kStopped;
    return true;
  }
  ByteLink& link = session_.link_;
  auto send = [&] {
    return sender_ == Sender::kTrace ? link.SendWithTrace(byte) : link.SendWithStatus(byte);
  };
  ByteResult r = send();
  if (r.restartedBefore) {
    // A restart before the frame's first byte lost nothing: the frame starts now. (It is
    // tried afresh when the restarted keyboard did not take it.)
    if (!first) {
      ++sent_;
      return false;
    }
    if (!r.accepted) r = send();
  }
  const long at = sent_++;
  if (r.restarted) return false;
  if (r.accepted) {
    ++verdict_.acknowledged;
    return true;
  }
  if (verdict_.ok()) {
    verdict_.result = r.reply ? Result::kRefused : Result::kNoAnswer;
    verdict_.byte = byte;
    verdict_.at = at;
    verdict_.reply = r.reply;
  }
  if (session_.endEarly_) session_.ended_ = true;
  return true;
}

}  // namespace tq780::keyboard
