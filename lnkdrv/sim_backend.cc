/*
 * Wraps the simulator's port, set up from the environment, in a ControllerPortConnection; without
 * a port the choice's error is passed on.
 */
#include "lnkdrv/sim_backend.h"

#include "device/link_select.h"
#include "lnkdrv/port_connection.h"

namespace tq780::lnk {

std::unique_ptr<Connection> OpenSimConnection(std::string* error) {
  LinkChoice choice = OpenSimFromEnv();
  if (!choice.port) {
    *error = choice.error;
    return nullptr;
  }
  return std::make_unique<ControllerPortConnection>(std::move(choice.port));
}

}  // namespace tq780::lnk
