// How the control's transfers go through the port driver: one connection per transfer, sent
// by the keyboard layer's restart rule. Free of Qt, so a program without a window sends
// exactly as the control does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "control/port_driver.h"
#include "keyboard/restart_transport.h"
#include "keyboard/restarts.h"

namespace tq780::control {

// The limits of a transfer (keyboard/restarts.h).
using keyboard::kMaxRefusals;
using keyboard::kMaxRefusalsInARow;

// The port driver as the keyboard layer's restart rule sends through it.
class DriverPort : public keyboard::CommandPort {
 public:
  explicit DriverPort(PortDriver& driver) : driver_(driver) {}
  bool Open(std::string*) override { return driver_.Open() != 0; }
  bool Command(std::uint8_t byte) override { return driver_.Command(byte) != 0; }
  void ControllerCommand(std::uint8_t command) override { driver_.OutSts(command); }
  void Close() override { driver_.Close(); }

 private:
  PortDriver& driver_;
};

// Sends the buffer over one connection; true when every byte was accepted. A keyboard that
// accepts every byte at once hears the buffer and nothing else.
bool SendOverPort(PortDriver& driver, const std::uint8_t* buffer, std::size_t length);

// Controller command A8 (mouse port on) or A7 (off) over a connection of its own; nothing
// when the port cannot be opened.
void SwitchMousePort(PortDriver& driver, bool on);

}  // namespace tq780::control
