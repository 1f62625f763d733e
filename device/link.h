// One keyboard link as every program uses it, whatever is behind it: its controller port and
// what a caller needs to know of it, so that no caller asks which backend it is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "device/key_presses.h"
#include "protocol/controller_port.h"

namespace tq780 {

class TypingKeyboard;

class Link {
 public:
  Link(std::string name, bool real) : name_(std::move(name)), real_(real) {}
  virtual ~Link() = default;
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // Not yet open: each transfer opens and closes it.
  virtual ControllerPort& port() = 0;

  // For the operator: "simulated keyboard", "serio0".
  const std::string& name() const { return name_; }
  // A real keyboard: it sends bytes of its own (a reset's AA, keystrokes, a keyboard plugged
  // in) that a reader of the port sees. The simulated keyboard only ever answers.
  bool real() const { return real_; }

  // A typematic parameter the keyboard accepted, kept after the port is given back: a
  // system driver that takes the port back would set its own rate. Nothing to keep where
  // no driver takes it back.
  virtual void KeepRepeatRate(std::uint8_t parameter) { (void)parameter; }

  // The keyboard the terminal's keys are typed on, null when the keyboard has keys of its
  // own.
  virtual TypingKeyboard* typing() { return nullptr; }

  // Why the link itself refuses what the keyboard would take, empty while it does not: the
  // simulated keyboard whose state file cannot be written (a full disk) answers FE until it
  // can. A refusal then is the link's trouble, not the keyboard's.
  virtual std::string trouble() { return {}; }

  // What the keyboard sends when its keys are pressed, for a program that holds it (the port
  // borrowed). Null, with the reason, where this link cannot hear it.
  virtual std::unique_ptr<KeyPresses> ListenForPresses(std::string* error) {
    *error = "the keys of the " + name_ + " cannot be heard here";
    return nullptr;
  }

 private:
  std::string name_;
  bool real_;
};

}  // namespace tq780
