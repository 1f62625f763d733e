// How the console shows the byte link at work: "STATUS:" and the verdict of each attempt at
// row 25, column 60, and "OUT :" with the byte before each traced attempt at row 24,
// column 50.
#pragma once

#include "console/screen.h"
#include "protocol/byte_link.h"

namespace tq780::console {

class LinkStatus : public LinkObserver {
 public:
  explicit LinkStatus(Screen& screen) : screen_(screen) {}

  void StatusAttempt(Attempt attempt) override;
  void TraceAttempt(std::int16_t value) override;

 private:
  Screen& screen_;
  // Once a give-up has been drawn, the give-ups that follow it show the operator nothing
  // new: the screen takes them, the terminal is not asked to draw them until a byte is
  // acknowledged again or the field was written by someone else (a step's verdict).
  bool gaveUpShown_ = false;
};

}  // namespace tq780::console
