#include "lnkdrv/connection.h"

#include "protocol/byte_link.h"
#include "protocol/frames.h"

namespace tq780::lnk {

bool Connection::Open(LinkChoice link, std::string* error) {
  link_ = std::move(link.link);
  if (!link_) {
    *error = link.error;
    return false;
  }
  borrow_.emplace(link_->port());
  if (borrow_->ok()) return true;
  // Named once: a backend's reason may name the link already ("the simulated keyboard ...").
  const std::string& why = borrow_->error();
  *error = why.find(link_->name()) == std::string::npos ? link_->name() + ": " + why : why;
  borrow_.reset();
  return false;
}

Connection::~Connection() {
  // The rate rule is settled before the port goes back.
  if (borrow_) EndUse();
}

void Connection::EndUse() {
  // A connection of just the typematic command and its parameter sets the repeat rate,
  // which the keyboard driver would overwrite when it takes the port back.
  if (accepted_.size() == 2 && accepted_[0] == 0xF3) link_->KeepRepeatRate(accepted_[1]);
  accepted_.clear();
}

std::optional<std::uint8_t> Connection::Command(std::uint8_t b) {
  auto reply = ExchangeRaw(link_->port(), b);
  // A keyboard that restarted on its own around this byte lost it with the frame it was
  // taking: not accepted. The reset command's own AA follows its FA and is none.
  const bool afterReset = b == 0xFF || previous_ == 0xFF;
  previous_ = b;
  const bool restarted = link_->port().TakeRestartSeen() != ControllerPort::Restart::kNone;
  if (restarted && !afterReset) reply = kSelfTestPassed;
  if (reply == kAck && accepted_.size() < 3) accepted_.push_back(b);
  return reply;
}

void Connection::WriteCommandPort(std::uint8_t b) { WriteControllerCommand(link_->port(), b); }

}  // namespace tq780::lnk
