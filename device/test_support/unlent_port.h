// A keyboard port that cannot be borrowed (another program holds it): every Open fails with
// the reason given, so nothing is ever sent. A simulated keyboard lies behind it, so that a
// test can see that none of its bytes arrived.
#pragma once

#include <memory>
#include <string>

#include "device/sim_controller.h"

namespace tq780::test {

class UnlentPort : public sim::SimController {
 public:
  explicit UnlentPort(std::string reason = "serio0: the keyboard port is in use")
      : SimController(
            std::make_unique<sim::SimKeyboard>(sim::NewKeyboardMemory(), "", sim::Faults{}), ""),
        reason_(std::move(reason)) {}
  bool Open(std::string* error) override {
    *error = reason_;
    return false;
  }

 private:
  std::string reason_;
};

}  // namespace tq780::test
