// The simulated keyboard as a port-driver backend: the same keyboard, state file, trace and
// faults as the console's link (TQ780_SIM_STATE, TQ780_SIM_TRACE, TQ780_SIM_FAULTS).
#pragma once

#include <memory>
#include <string>

#include "lnkdrv/link_backend.h"

namespace tq780::lnk {

std::unique_ptr<Connection> OpenSimConnection(std::string* error);

}  // namespace tq780::lnk
