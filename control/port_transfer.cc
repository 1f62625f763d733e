#include "control/port_transfer.h"

namespace tq780::control {

bool SendOverPort(PortDriver& driver, const std::uint8_t* buffer, std::size_t length) {
  if (!driver.Open()) return false;
  std::size_t position = 0;
  int failures = 0;
  int refusals = 0;
  int endsToSend = 0;  // frame ends still owed before the buffer starts again
  while (position < length) {
    if (failures >= kMaxRefusalsInARow || refusals >= kMaxRefusals) {
      driver.Close();
      return false;
    }
    const bool resyncing = endsToSend > 0;
    if (driver.Command(resyncing ? kResyncByte : buffer[position]) != 0) {
      failures = 0;
      if (resyncing) {
        --endsToSend;
      } else {
        ++position;
      }
    } else {
      ++failures;
      ++refusals;
      // A refused frame end is sent again; the ends already accepted still count.
      if (!resyncing) {
        position = 0;  // start again from the first byte, once the frame is closed
        endsToSend = kResyncEnds;
      }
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
