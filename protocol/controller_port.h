// The PC keyboard controller as the byte link sees it. Every backend (the simulated
// keyboard, a real port) implements these few operations; the link logic is written once
// against them.
#pragma once

#include <cstdint>
#include <string>

namespace tq780 {

inline constexpr std::uint8_t kStatusOutputFull = 0x01;  // a byte waits on the data port
inline constexpr std::uint8_t kStatusInputFull = 0x02;   // the controller has not taken our byte

class ControllerPort {
 public:
  virtual ~ControllerPort() = default;

  virtual std::uint8_t ReadStatus() = 0;          // port 0x64 read
  virtual void WriteCommand(std::uint8_t b) = 0;  // port 0x64 write
  virtual void WriteData(std::uint8_t b) = 0;     // port 0x60 write
  virtual std::uint8_t ReadData() = 0;            // port 0x60 read

  // Reads the status port up to `reads` times until the bits under `mask` equal `want`, and
  // says whether they did. A backend that knows how its status will change may wait in its
  // own way (block on its device, step its own clock) as long as the outcome is the same.
  virtual bool WaitStatus(std::uint8_t mask, std::uint8_t want, long reads) {
    for (long i = 0; i < reads; ++i) {
      if ((ReadStatus() & mask) == want) return true;
    }
    return false;
  }

  // Keep the system's keyboard interrupt handler from taking the reply during one exchange.
  virtual void HoldInterrupts() = 0;
  virtual void ReleaseInterrupts() = 0;

  // The short pause after each exchange, given in loop counts; its length in time is the
  // backend's (nothing on the simulated keyboard).
  virtual void Pause(int counts) { (void)counts; }

  // A real keyboard may restart on its own (re-plugged, a power dip); its self-test code AA
  // then went to the system's handler, not into a reply. Said once, at the end of the
  // exchange it came around: before the byte was written, or after its reply. A port that
  // cannot see it says kNone.
  enum class Restart { kNone, kBeforeWrite, kAfterReply };
  virtual Restart TakeRestartSeen() { return Restart::kNone; }

  // A backend that must borrow the keyboard port from the system opens it for one transfer
  // unit and gives it back afterwards. Open returns false (and sets `error`) when it cannot.
  virtual bool Open(std::string* error) {
    (void)error;
    return true;
  }
  virtual void Close() {}
};

}  // namespace tq780
