/*
 * Takes the port name from TQ780_LINK, opens that serio port and hands it to a
 * ControllerPortConnection, which closes it on destruction.
 */
#include "lnkdrv/serio_backend.h"

#include <cstdlib>

#include "device/serio_port.h"
#include "lnkdrv/port_connection.h"

namespace tq780::lnk {

std::unique_ptr<Connection> OpenSerioConnection(std::string* error) {
  const char* link = std::getenv("TQ780_LINK");
  const std::string value = link ? link : "";
  // "serio:serio0" gives "serio0". Without a colon, find returns npos, npos + 1 wraps to 0 and the
  // whole value becomes the name.
  const std::string name = value.substr(value.find(':') + 1);
  if (name.empty() || name.find('/') != std::string::npos) {
    *error = "TQ780_LINK=" + value + ": name the port, for example serio:serio0";
    return nullptr;
  }
  auto port = std::make_unique<SerioPort>(name, SerioPathsFromEnv(), SerioReadCostFromEnv());
  if (!port->Open(error)) {
    *error = "TQ780_LINK=" + value + ": " + *error;
    return nullptr;
  }
  return std::make_unique<ControllerPortConnection>(std::move(port));
}

}  // namespace tq780::lnk
