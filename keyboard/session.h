// A session on the keyboard link: the transfers of one program, each unit with the port
// borrowed for its length, and the rule by which a transfer ends early.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "keyboard/port_borrow.h"
#include "keyboard/verdict.h"
#include "protocol/byte_link.h"
#include "protocol/controller_port.h"

namespace tq780::keyboard {

class Session {
 public:
  explicit Session(ByteLink& link) : link_(link) {}

  // A program that must not keep an absent keyboard waiting, or that is asked to stop (the
  // command line), ends a transfer early: at the first byte never acknowledged, and at the
  // next frame boundary once `stop` says so. From then on nothing is sent until Resume. The
  // console does not ask for this and sends every byte, as it always has.
  void EndEarly(std::function<bool()> stop) {
    endEarly_ = true;
    stop_ = std::move(stop);
  }
  // The next keyboard (station mode) starts afresh.
  void Resume() { ended_ = stopped_ = false; }
  bool ended() const { return ended_; }
  bool stopped() const { return stopped_; }  // ended because a stop was asked for

  ByteLink& link() { return link_; }

 private:
  friend class Unit;

  ByteLink& link_;
  bool endEarly_ = false;
  std::function<bool()> stop_;
  bool ended_ = false;
  bool stopped_ = false;
};

enum class Sender { kStatus, kTrace };

// One transfer unit (a setting, the keyboard type with its table, a download, a reset, a
// manufacture step): the port is borrowed from here to the end of the unit. A byte never
// acknowledged fails the unit; the rest of it is still sent unless the session ends early.
class Unit {
 public:
  Unit(Session& session, Sender sender = Sender::kStatus);
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  bool open() const { return port_.ok(); }
  // Between two frames: a stop asked for ends the transfer here. False once it has ended.
  bool Boundary();
  void Send(std::span<const std::uint8_t> bytes);
  void Command(std::uint8_t command) {
    if (port_.ok()) session_.link_.WriteControllerCommand(command);
  }

  bool failed() const { return !verdict_.ok(); }
  const Verdict& verdict() const { return verdict_; }

 private:
  void SendByte(std::uint8_t byte);

  Session& session_;
  Sender sender_;
  PortBorrow port_;
  Verdict verdict_;
  long sent_ = 0;
};

}  // namespace tq780::keyboard
