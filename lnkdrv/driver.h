// The port driver's one connection and its hold, kept as one state; each of the driver's C
// functions is one transition of it (docs/control.md has the table).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lnkdrv/connection.h"

namespace tq780::lnk {

enum class DriverState {
  kClosed,     // no connection, the keyboard free
  kOpen,       // LNK_Open .. LNK_Close
  kHeld,       // LNK_Hold: the keyboard kept, no bracket open; nothing is sent
  kHeldInUse,  // a bracket open on the held connection
};

class Driver {
 public:
  // Each returns what the C function of the same name returns.
  int Open();
  int Command(std::uint8_t b);
  void OutSts(std::uint8_t b);
  void Close();
  int Hold();
  void Unhold();
  // The link Open would reach, named; *real 1 for a real keyboard's port.
  const std::string& LinkName(int* real);
  int LastReply() const { return lastReply_; }
  const std::string& LastError() const { return lastError_; }

  DriverState state() const { return state_; }

 private:
  bool OpenConnection();
  bool Sending() const { return state_ == DriverState::kOpen || state_ == DriverState::kHeldInUse; }

  DriverState state_ = DriverState::kClosed;
  std::unique_ptr<Connection> connection_;  // there exactly when the state is not kClosed
  std::string lastError_;
  std::string linkName_;
  int lastReply_ = -1;  // the answer to the last Command; -1: none
};

// The state of the driver behind the C functions, for its tests.
DriverState CurrentDriverState();

}  // namespace tq780::lnk
