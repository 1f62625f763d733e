#include "lnkdrv/sim_backend.h"

#include "device/link_select.h"
#include "protocol/byte_link.h"
#include "protocol/frames.h"

namespace tq780::lnk {
namespace {

// One exchange per byte through the controller, as the console's link does it, but
// without its retries: the caller decides what a refusal means.
class ControllerPortConnection : public Connection {
 public:
  explicit ControllerPortConnection(std::unique_ptr<ControllerPort> port)
      : port_(std::move(port)) {}

  bool Command(std::uint8_t b) override {
    const auto reply = ExchangeRaw(*port_, b);
    return reply && *reply == kAck;
  }
  void WriteCommandPort(std::uint8_t b) override { WriteControllerCommand(*port_, b); }

 private:
  std::unique_ptr<ControllerPort> port_;
};

}  // namespace

std::unique_ptr<Connection> OpenSimConnection(std::string* error) {
  LinkChoice choice = OpenSimFromEnv();
  if (!choice.port) {
    *error = choice.error;
    return nullptr;
  }
  return std::make_unique<ControllerPortConnection>(std::move(choice.port));
}

}  // namespace tq780::lnk
