/*
 * Brackets each transfer in one Open and Close of the driver, closing even when bytes were
 * refused; after a failed Open nothing is sent.
 */
#include "control/port_transfer.h"

namespace tq780::control {

bool SendOverPort(PortDriver& driver, const std::uint8_t* buffer, std::size_t length) {
  if (!driver.Open()) return false;
  const bool sent = keyboard::SendWithRestarts(
      [&driver](std::uint8_t b) { return driver.Command(b) != 0; }, std::span(buffer, length));
  driver.Close();
  return sent;
}

void SwitchMousePort(PortDriver& driver, bool on) {
  if (!driver.Open()) return;
  driver.OutSts(on ? 0xA8 : 0xA7);
  driver.Close();
}

}  // namespace tq780::control
