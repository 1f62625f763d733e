// The keyboard port of a Linux PC driven by the i8042 driver, borrowed through the raw serio
// driver: opening binds serio_raw to the port and opens its /dev/serio_rawN, closing gives
// the port back to the keyboard driver (atkbd), so the keyboard types again between
// transfers. The kernel owns the controller itself, so controller commands do nothing here.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

#include "protocol/controller_port.h"

namespace tq780 {

struct SerioPaths {
  std::string sysfs = "/sys";  // TQ780_SYSFS
  std::string dev = "/dev";    // TQ780_DEV
};

// What the port blocks on while it waits for the keyboard: ppoll on the device unless a
// test's fake kernel stands in, answering inside the wait.
class SerioWait {
 public:
  virtual ~SerioWait() = default;
  // Until `fd` is readable (true) or `timeout` has passed (false).
  virtual bool Readable(int fd, std::chrono::nanoseconds timeout) = 0;
};

// The settings of the serio link from the environment: TQ780_SYSFS, TQ780_DEV, and
// TQ780_SERIO_READ_NS, the time one status read costs (default 128 ns).
SerioPaths SerioPathsFromEnv();
std::chrono::nanoseconds SerioReadCostFromEnv();

class SerioPort : public ControllerPort {
 public:
  // A status read stands for this long (a read made one by one takes at least as long), so
  // that the byte link's waits (counted in reads) last as long as on the hardware they were
  // made for: 393,216 reads ~ 50 ms.
  static constexpr std::chrono::nanoseconds kStatusReadCost{128};

  // `wait` null: ppoll on the device.
  SerioPort(std::string name, SerioPaths paths, std::chrono::nanoseconds readCost = kStatusReadCost,
            SerioWait* wait = nullptr);
  ~SerioPort() override;

  bool Open(std::string* error) override;
  void Close() override;
  bool isOpen() const { return fd_ >= 0; }

  std::uint8_t ReadStatus() override;
  void WriteCommand(std::uint8_t) override {}  // the kernel owns the controller
  void WriteData(std::uint8_t b) override;
  std::uint8_t ReadData() override;
  bool WaitStatus(std::uint8_t mask, std::uint8_t want, long reads) override;
  void HoldInterrupts() override;
  void ReleaseInterrupts() override;
  // No pause after an exchange (the default): the kernel paces the wire, and a keyboard
  // takes the next byte as soon as its acknowledge has gone out.

  const std::string& name() const { return name_; }

 private:
  void Poll();
  void Pace();
  std::string DriverControl() const;
  bool BindDriver(const std::string& driver, std::string* error);
  std::string FindNode() const;

  std::string name_;
  SerioPaths paths_;
  int fd_ = -1;
  bool held_ = false;
  std::deque<std::uint8_t> input_;
  std::uint8_t dataRegister_ = 0;
  std::chrono::nanoseconds readCost_;
  SerioWait* wait_;
  std::chrono::steady_clock::time_point next_{};
  std::chrono::steady_clock::time_point lastPoll_{};
};

}  // namespace tq780
