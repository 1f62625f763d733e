// The keyboard port of a Linux PC driven by the i8042 driver, borrowed through the raw serio
// driver: opening binds serio_raw to the port and opens its /dev/serio_rawN, closing gives
// the port back to the driver that had it (atkbd), so the keyboard types again between
// transfers. One program holds a port at a time. A port found on serio_raw (left by a killed
// program) or left without a driver by the suite is taken and given to atkbd. The kernel owns
// the controller itself, so controller commands do nothing here.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/keyboard_lock.h"
#include "protocol/controller_port.h"

namespace tq780 {

class PortWatcher;

struct TypematicMs {
  int delay;   // before a held key repeats
  int period;  // between repeats
};

struct SerioPaths {
  std::string sysfs = "/sys";  // TQ780_SYSFS
  std::string dev = "/dev";    // TQ780_DEV
  std::string refused;         // why root does not use the trees the environment names
};

// What the port blocks on while it waits for the keyboard: ppoll on the device unless a
// test's fake kernel stands in, answering inside the wait.
class SerioWait {
 public:
  virtual ~SerioWait() = default;
  // Until `fd` is readable (true) or `timeout` has passed (false).
  virtual bool Readable(int fd, std::chrono::nanoseconds timeout) = 0;
};

// The settings of the serio link from the environment: TQ780_SYSFS, TQ780_DEV (as root only
// when root's all the way, else `refused` says why), and TQ780_SERIO_READ_NS, the time one
// status read costs (default 128 ns).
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

  // Everything Open checks, short of borrowing the port: that it exists, is a keyboard's,
  // that serio_raw is loaded and that the port may be borrowed.
  bool Probe(std::string* error) const;
  // The driver bound to the port now, from its sysfs `driver` link ("" when none).
  std::string BoundDriver() const;

  // A typematic parameter the keyboard accepted: handed to the kernel after the next Close,
  // since atkbd sets its own rate when it takes the port back. Without one, the rate the
  // keyboard's input device had before the port was borrowed is handed back.
  void KeepTypematic(std::uint8_t parameter);
  const std::string& typematicError() const { return typematicError_; }

  // What the waits block on from now (null: ppoll on the device).
  void SetWait(SerioWait* wait);

  // Told each byte that came from the keyboard and was not taken as a reply (a reset's AA in
  // the same read as its FA, a keystroke between exchanges), so that a trace shows every byte.
  void SetPassedOn(std::function<void(std::uint8_t)> passedOn) { passedOn_ = std::move(passedOn); }

  // The device while the port is borrowed, -1 otherwise: readable when the keyboard sent
  // bytes of its own (its keys pressed), which reach the system only after the port goes back.
  int deviceFd() const { return fd_; }
  // Those bytes since the last look, told to the trace as they are taken.
  std::vector<std::uint8_t> TakeKeystrokes();
  // Whether the PC's keyboard controller translates what the keyboard sends to scan code
  // set 1 before the port hands it on: the i8042's keyboard port does unless the kernel was
  // booted with i8042.direct=1.
  bool TranslatesToSet1() const;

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
  bool CheckPort(std::string* driver, std::string* error) const;
  bool BindDriver(const std::string& driver, std::string* error) const;
  void GiveBack();
  void WaitOutReply();
  void SetReplyDue(bool due);
  std::string FindNode(dev_t* number) const;
  int OpenNode(const std::string& node, dev_t number, int* err) const;
  std::string NotRawKind() const;
  std::string DriverlessMark() const;
  std::string StrandedText(const std::string& driver) const;
  void StartWatcher(const std::string& driver);

  std::string name_;
  SerioPaths paths_;
  int fd_ = -1;
  std::string owner_;  // the driver to give the port back to; "" when it was not taken
  std::optional<TypematicMs> repeat_;
  std::string typematicError_;
  std::string repeatUnread_;  // why the rate in use could not be read when the port was taken
  bool held_ = false;
  bool replyDue_ = false;  // a byte went out and nothing came back yet
  KeyboardLock lock_;
  bool justSent_ = false;  // a byte went out during this hold and nothing has been looked at
  std::deque<std::uint8_t> input_;
  std::function<void(std::uint8_t)> passedOn_;
  std::uint8_t dataRegister_ = 0;
  std::chrono::nanoseconds readCost_;
  std::unique_ptr<SerioWait> poll_;  // ppoll on the device, when no other wait is given
  SerioWait* wait_;
  std::unique_ptr<PortWatcher> watcher_;
  std::chrono::steady_clock::time_point next_{};
  std::chrono::steady_clock::time_point lastPoll_{};
};

}  // namespace tq780
