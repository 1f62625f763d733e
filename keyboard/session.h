// A session on the keyboard link: the transfers of one program, the port borrowed for a whole
// command (a Hold) or else for each unit, and the rule by which a transfer ends early.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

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
  // Between two frames or units: a stop asked for ends the transfer here. False once it
  // has ended.
  bool Boundary();
  bool ended() const { return ended_; }
  bool stopped() const { return stopped_; }  // ended because a stop was asked for

  ByteLink& link() { return link_; }

 private:
  friend class Unit;
  friend class Hold;

  // The outermost hold or unit borrows the port; the ones inside it use that borrow.
  const PortBorrow& Acquire();
  void Release();

  ByteLink& link_;
  int holds_ = 0;
  std::optional<PortBorrow> borrow_;
  bool endEarly_ = false;
  std::function<bool()> stop_;
  bool ended_ = false;
  bool stopped_ = false;
};

enum class Sender { kStatus, kTrace };

// The keyboard held from the first byte of a command to its last: the port (and with it the
// keyboard's lock) is borrowed once, and every unit inside reuses it, so that no other
// program gets in between a layout's settings, type and keys.
class Hold {
 public:
  explicit Hold(Session& session) : session_(session), port_(session.Acquire()) {}
  ~Hold() { session_.Release(); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  bool ok() const { return port_.ok(); }
  const std::string& error() const { return port_.error(); }

 private:
  Session& session_;
  const PortBorrow& port_;
};

// A keyboard that restarts (it sends its self-test code AA where an acknowledgement was due)
// has lost the frame it was taking, which is then sent again from its start. A keyboard that
// restarts this often within one frame is not steady enough to take it: the unit fails.
inline constexpr int kMaxFrameRestarts = 3;

// One transfer unit (a setting, the keyboard type with its table, a download, a reset, a
// manufacture step): the port is borrowed from here to the end of the unit unless a Hold has
// it already. A byte never acknowledged fails the unit; the rest of it is still sent unless
// the session ends early.
class Unit {
 public:
  Unit(Session& session, Sender sender = Sender::kStatus);
  ~Unit() { session_.Release(); }
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  bool open() const { return port_.ok(); }
  // Between two frames: a stop asked for ends the transfer here. False once it has ended.
  bool Boundary();
  // One frame. A keyboard that restarts during it hears it again from its first byte.
  void Send(std::span<const std::uint8_t> bytes);
  void Command(std::uint8_t command) {
    if (port_.ok()) session_.link_.WriteControllerCommand(command);
  }

  bool failed() const { return !verdict_.ok(); }
  const Verdict& verdict() const { return verdict_; }

 private:
  // False when the keyboard restarted and lost the frame; `first`: the frame's first byte.
  bool SendByte(std::uint8_t byte, bool first);

  Session& session_;
  Sender sender_;
  const PortBorrow& port_;
  Verdict verdict_;
  long sent_ = 0;  // the unit's bytes sent, from 0
};

}  // namespace tq780::keyboard
