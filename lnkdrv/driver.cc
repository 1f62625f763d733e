#include "lnkdrv/driver.h"

#include "device/link_config.h"
#include "device/link_select.h"
#include "protocol/frames.h"

namespace tq780::lnk {

namespace {
constexpr const char* kAlreadyOpen = "a connection is already open";
constexpr const char* kAlreadyHeld = "the keyboard is already held";
}  // namespace

bool Driver::OpenConnection() {
  std::string error;
  auto connection = std::make_unique<Connection>();
  if (!connection->Open(OpenLinkFromEnv(), &error)) {
    lastError_ = error;
    return false;
  }
  connection_ = std::move(connection);
  lastError_.clear();
  return true;
}

// A refused call (a bracket inside a bracket, a hold inside a hold or a bracket) changes
// nothing but LastError: the connection in use keeps its state and its last reply.
int Driver::Open() {
  switch (state_) {
    case DriverState::kClosed:
      lastReply_ = -1;
      if (!OpenConnection()) return 0;
      state_ = DriverState::kOpen;
      return 1;
    case DriverState::kHeld:
      lastReply_ = -1;
      lastError_.clear();
      state_ = DriverState::kHeldInUse;
      return 1;
    case DriverState::kOpen:
    case DriverState::kHeldInUse:
      lastError_ = kAlreadyOpen;
      return 0;
  }
  return 0;
}

int Driver::Command(std::uint8_t b) {
  lastReply_ = -1;
  if (!Sending()) return 0;  // between the brackets of a hold nothing is sent either
  const auto reply = connection_->Command(b);
  if (reply) lastReply_ = *reply;
  return reply == kAck ? 1 : 0;
}

void Driver::OutSts(std::uint8_t b) {
  if (Sending()) connection_->WriteCommandPort(b);
}

void Driver::Close() {
  switch (state_) {
    case DriverState::kOpen:
      connection_.reset();
      state_ = DriverState::kClosed;
      return;
    case DriverState::kHeldInUse:
      // The port stays borrowed, but each bracket is a connection of its own for the rate rule.
      connection_->EndUse();
      state_ = DriverState::kHeld;
      return;
    case DriverState::kClosed:
    case DriverState::kHeld:
      return;
  }
}

int Driver::Hold() {
  switch (state_) {
    case DriverState::kClosed:
      lastReply_ = -1;
      if (!OpenConnection()) return 0;
      state_ = DriverState::kHeld;
      return 1;
    case DriverState::kOpen:
      lastError_ = kAlreadyOpen;
      return 0;
    case DriverState::kHeld:
    case DriverState::kHeldInUse:
      lastError_ = kAlreadyHeld;
      return 0;
  }
  return 0;
}

void Driver::Unhold() {
  switch (state_) {
    case DriverState::kHeld:
      connection_.reset();
      state_ = DriverState::kClosed;
      return;
    case DriverState::kHeldInUse:
      // The bracket in progress is not cut off in the middle of its transfer: it goes on as a
      // connection of its own, and its LNK_Close gives the keyboard back.
      state_ = DriverState::kOpen;
      return;
    case DriverState::kClosed:
    case DriverState::kOpen:
      return;
  }
}

const std::string& Driver::LinkName(int* real) {
  std::string error;
  const auto setting = ResolveLink(std::nullopt, &error);
  const LinkFacts facts = setting ? DescribeLink(setting->value) : LinkFacts{};
  if (!setting) lastError_ = error;
  linkName_ = facts.name;
  if (real) *real = facts.real ? 1 : 0;
  return linkName_;
}

}  // namespace tq780::lnk
