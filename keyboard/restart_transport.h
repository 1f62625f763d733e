// A download by the control's rule (keyboard/restarts.h): each unit over a connection of its
// own, a refused byte (a keyboard that restarted too) starting the unit again.
#pragma once

#include <cstdint>
#include <string>

#include "keyboard/download.h"

namespace tq780::keyboard {

// A port driver as the restart rule sends through it.
class CommandPort {
 public:
  virtual ~CommandPort() = default;
  virtual bool Open(std::string* error) = 0;    // one connection
  virtual bool Command(std::uint8_t byte) = 0;  // true when the keyboard accepted the byte
  virtual void ControllerCommand(std::uint8_t command) = 0;
  virtual void Close() = 0;
};

class RestartTransport : public Transport {
 public:
  explicit RestartTransport(CommandPort& port) : port_(port) {}

  // A host holds the keyboard across the connections when it must (the tool's LNK_Hold).
  Verdict Begin() override { return {}; }
  void End() override {}
  bool Boundary() override { return true; }
  Verdict Setting(int id, int value) override;
  TypeVerdict Type(int number, std::span<const std::int16_t> table) override;
  void Command(std::uint8_t command) override;
  Verdict Keys(const Bytes& packets, const std::function<void()>& beforePacket) override;

  // One unit over one connection.
  Verdict Send(std::span<const std::uint8_t> bytes);

 private:
  CommandPort& port_;
};

}  // namespace tq780::keyboard
