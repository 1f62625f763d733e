// What became of one transfer unit on the keyboard: the value every operation returns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tq780::keyboard {

enum class Result {
  kAccepted,   // every byte acknowledged
  kRefused,    // the keyboard answered a byte with something other than 0xFA, seven times
  kNoAnswer,   // the keyboard did not answer a byte at all
  kRestarted,  // the keyboard restarted (AA) within one frame more often than it may
  kPortError,  // the port could not be borrowed: nothing was sent
  kStopped,    // the transfer was ended early before this unit was through
};

struct Verdict {
  Result result = Result::kAccepted;
  // Refused, no answer or restarted: the first byte given up on and its place in the unit (from 0).
  std::uint8_t byte = 0;
  long at = -1;
  std::optional<std::uint8_t> reply;  // refused: the keyboard's last answer to that byte
  std::string portError;              // port error: why
  long acknowledged = 0;              // bytes of the unit acknowledged

  bool ok() const { return result == Result::kAccepted; }
  // A byte was given up on (as opposed to a port error or an early end).
  bool gaveUp() const {
    return result == Result::kRefused || result == Result::kNoAnswer ||
           result == Result::kRestarted;
  }
};

}  // namespace tq780::keyboard
