/*
 * Looks the hold calls up by name and keeps the unhold pointer only while a hold is owed back.
 */
#include "tool/link_hold.h"

#include <cstdint>

#include "tool/control_entry.h"

namespace tq780::tool {

LinkHold::~LinkHold() { Release(); }

void LinkHold::Release() {
  if (unhold_) unhold_();
  unhold_ = nullptr;
}

std::optional<int> LinkHold::LastReply() const {
  if (!last_reply_) return std::nullopt;
  return last_reply_();
}

bool LinkHold::Take(QString* why) {
  using Hold = std::int32_t (*)(char*, std::uint32_t);
  const auto hold = ControlFunction<Hold>("TQX_Hold");
  const auto unhold = ControlFunction<void (*)()>("TQX_Unhold");
  last_reply_ = ControlFunction<std::int32_t (*)()>("TQX_LastReply");
  if (!hold || !unhold) return true;
  char reason[1024];
  if (hold(reason, sizeof reason) < 0) {
    if (why) *why = QString::fromUtf8(reason);
    return false;
  }
  // Stored only after the hold succeeded, so that Release and the destructor never give back a
  // hold that was refused.
  unhold_ = unhold;
  return true;
}

}  // namespace tq780::tool
