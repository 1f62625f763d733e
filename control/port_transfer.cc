#include "control/port_transfer.h"

#include "keyboard/operations.h"

namespace tq780::control {

bool SendOverPort(PortDriver& driver, const std::uint8_t* buffer, std::size_t length) {
  DriverPort port(driver);
  return keyboard::RestartTransport(port).Send(std::span(buffer, length)).ok();
}

void SwitchMousePort(PortDriver& driver, bool on) {
  DriverPort port(driver);
  keyboard::RestartTransport(port).Command(on ? keyboard::kMousePortOn : keyboard::kMousePortOff);
}

}  // namespace tq780::control
