#include "control/port_transfer.h"

namespace tq780::control {

bool SendOverPort(PortDriver& driver, const std::uint8_t* buffer, std::size_t length) {
  if (!driver.Open()) return false;
  std::size_t position = 0;
  int failures = 0;
  int refusals = 0;
  while (position < length) {
    if (failures >= kMaxRefusalsInARow || refusals >= kMaxRefusals) {
      driver.Close();
      return false;
    }
    if (driver.Command(buffer[position]) != 0) {
      ++position;
      failures = 0;
    } else {
      position = 0;  // start again from the first byte
      ++failures;
      ++refusals;
    }
  }
  driver.Close();
  return true;
}

void SwitchMousePort(PortDriver& driver, bool on) {
  if (!driver.Open()) return;
  driver.OutSts(on ? 0xA8 : 0xA7);
  driver.Close();
}

}  // namespace tq780::control
