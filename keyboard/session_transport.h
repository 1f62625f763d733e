// A download by the console's rule: each byte with the byte link's resends on a session,
// the keyboard held for the whole download.
#pragma once

#include <optional>

#include "keyboard/download.h"
#include "keyboard/session.h"

namespace tq780::keyboard {

class SessionTransport : public Transport {
 public:
  explicit SessionTransport(Session& session) : session_(session) {}

  Verdict Begin() override;
  void End() override { hold_.reset(); }
  bool Boundary() override { return session_.Boundary(); }
  Verdict Setting(int id, int value) override { return SendSetting(session_, id, value); }
  TypeVerdict Type(int number, std::span<const std::int16_t> table) override {
    return SendKeyboardType(session_, number, table);
  }
  void Command(std::uint8_t command) override;
  Verdict Keys(const Bytes& packets, const std::function<void()>& beforePacket) override;

 private:
  Session& session_;
  std::optional<Hold> hold_;
};

}  // namespace tq780::keyboard
