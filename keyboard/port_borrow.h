// Borrowing the keyboard port from the system for one transfer unit (a setting, a download,
// a reset, a port-driver connection): a backend that must borrow it (a real port, with the
// keyboard's lock) opens it here and gives it back at the end.
#pragma once

#include <string>

#include "protocol/controller_port.h"

namespace tq780::keyboard {

class PortBorrow {
 public:
  explicit PortBorrow(ControllerPort& port) : port_(port), open_(port.Open(&error_)) {}
  ~PortBorrow() {
    if (open_) port_.Close();
  }
  PortBorrow(const PortBorrow&) = delete;
  PortBorrow& operator=(const PortBorrow&) = delete;
  bool ok() const { return open_; }
  const std::string& error() const { return error_; }

 private:
  ControllerPort& port_;
  std::string error_;
  bool open_;
};

}  // namespace tq780::keyboard
