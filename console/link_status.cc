/*
 * Writes each attempt's verdict into the screen model and presents it, but holds back further
 * failures while a drawn give-up still stands in the field; gaveUpShown_ carries that from one
 * attempt to the next.
 */
#include "console/link_status.h"

#include <string>

namespace tq780::console {

namespace {

// Both verdicts are padded to 13 characters, which with "STATUS:" make the 20 that
// ShowsFailedAttempt compares.
constexpr const char* kResend = "Resend       ";
constexpr const char* kGaveUp = "No Responce  ";

// Whether the status field still holds a failed attempt's verdict written here.
bool ShowsFailedAttempt(const Screen& screen) {
  const std::string shown = screen.Text(25, 60, 20);
  return shown == std::string("STATUS:") + kResend || shown == std::string("STATUS:") + kGaveUp;
}

}  // namespace

void LinkStatus::StatusAttempt(Attempt attempt) {
  if (gaveUpShown_ && !ShowsFailedAttempt(screen_)) gaveUpShown_ = false;
  screen_.WriteAt(25, 60, "STATUS:");
  switch (attempt) {
    case Attempt::kAccepted:
      screen_.Write("Linking       ");
      gaveUpShown_ = false;
      break;
    case Attempt::kResend:
      screen_.Write(kResend);
      break;
    case Attempt::kGaveUp:
      screen_.Write(kGaveUp);
      break;
  }
  if (!gaveUpShown_) screen_.Present();
  // Set after the test above, so that the first give-up is still presented.
  if (attempt == Attempt::kGaveUp) gaveUpShown_ = true;
}

void LinkStatus::TraceAttempt(std::int16_t value) {
  screen_.WriteLineAt(24, 50, "OUT :" + Hex(static_cast<std::uint16_t>(value)));
  screen_.Present();
}

}  // namespace tq780::console
