#include "console/link_status.h"

#include <string>

namespace tq780::console {

void LinkStatus::StatusAttempt(Attempt attempt) {
  screen_.WriteAt(25, 60, "STATUS:");
  switch (attempt) {
    case Attempt::kAccepted:
      screen_.Write("Linking       ");
      gaveUpShown_ = false;
      break;
    case Attempt::kResend:
      screen_.Write("Resend       ");
      break;
    case Attempt::kGaveUp:
      screen_.Write("No Responce  ");
      break;
  }
  if (!gaveUpShown_) screen_.Present();
  if (attempt == Attempt::kGaveUp) gaveUpShown_ = true;
}

void LinkStatus::TraceAttempt(std::int16_t value) {
  screen_.WriteLineAt(24, 50, "OUT :" + Hex(static_cast<std::uint16_t>(value)));
  screen_.Present();
}

}  // namespace tq780::console
