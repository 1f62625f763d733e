// A port-driver connection over a keyboard controller port: one exchange per byte, as the
// console's link does it, but without its retries (the caller decides what a refusal means).
#pragma once

#include <memory>

#include "lnkdrv/link_backend.h"
#include "protocol/byte_link.h"
#include "protocol/controller_port.h"
#include "protocol/frames.h"

namespace tq780::lnk {

class ControllerPortConnection : public Connection {
 public:
  // `port` is open; the connection closes it when it ends.
  explicit ControllerPortConnection(std::unique_ptr<ControllerPort> port)
      : port_(std::move(port)) {}
  ~ControllerPortConnection() override { port_->Close(); }

  bool Command(std::uint8_t b) override {
    const auto reply = ExchangeRaw(*port_, b);
    return reply && *reply == kAck;
  }
  void WriteCommandPort(std::uint8_t b) override { WriteControllerCommand(*port_, b); }

 private:
  std::unique_ptr<ControllerPort> port_;
};

}  // namespace tq780::lnk
