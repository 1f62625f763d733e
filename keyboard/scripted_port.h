// A controller port for the keyboard layer's tests: it records every byte written and answers
// each attempt as the test says (an answer, or none).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "protocol/controller_port.h"

namespace tq780::keyboard {

class ScriptedPort : public ControllerPort {
 public:
  // `answer` gets the attempt's number (from 0) and its byte; the default acknowledges all.
  using Answer = std::function<std::optional<std::uint8_t>(int attempt, std::uint8_t byte)>;
  explicit ScriptedPort(Answer answer = {}) : answer_(std::move(answer)) {}

  // The reply shows after the first status read that follows the write, as a keyboard's
  // answer comes in a little after the byte went out.
  std::uint8_t ReadStatus() override {
    if (!reply_) return 0;
    if (!shown_) {
      shown_ = true;
      return 0;
    }
    return kStatusOutputFull;
  }
  void WriteCommand(std::uint8_t b) override { commands.push_back(b); }
  void WriteData(std::uint8_t b) override {
    written.push_back(b);
    reply_ = answer_ ? answer_(attempts_, b) : std::optional<std::uint8_t>(0xFA);
    shown_ = false;
    ++attempts_;
  }
  std::uint8_t ReadData() override {
    const std::uint8_t b = *reply_;
    reply_.reset();
    return b;
  }
  bool WaitStatus(std::uint8_t mask, std::uint8_t want, long) override {
    for (int i = 0; i < 2; ++i) {
      if ((ReadStatus() & mask) == want) return true;
    }
    return false;
  }
  void HoldInterrupts() override {}
  void ReleaseInterrupts() override {}
  bool Open(std::string* error) override {
    ++opened;
    if (refuseOpen) *error = "the port is busy";
    return !refuseOpen;
  }
  void Close() override { ++closed; }
  // A restart seen on its own around the attempt numbered (from 0) in `restarts`.
  Restart TakeRestartSeen() override {
    const auto it = restarts.find(attempts_ - 1);
    return it == restarts.end() ? Restart::kNone : it->second;
  }

  std::vector<std::uint8_t> written;   // every attempt's byte
  std::vector<std::uint8_t> commands;  // controller commands
  std::map<int, Restart> restarts;
  bool refuseOpen = false;
  int opened = 0, closed = 0;

 private:
  Answer answer_;
  std::optional<std::uint8_t> reply_;
  bool shown_ = false;
  int attempts_ = 0;
};

}  // namespace tq780::keyboard
