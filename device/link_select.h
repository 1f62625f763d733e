// Chooses the keyboard link from TQ780_LINK: unset or "sim" is the simulated keyboard
// (configured by TQ780_SIM_STATE, TQ780_SIM_TRACE and TQ780_SIM_FAULTS).
#pragma once

#include <memory>
#include <string>

#include "protocol/controller_port.h"

namespace tq780 {

namespace sim {
class SimController;
}

struct LinkChoice {
  std::unique_ptr<ControllerPort> port;
  sim::SimController* sim = nullptr;  // set when the link is the simulated keyboard
  std::string error;                  // set when nothing could be opened
};

// The accepted values of TQ780_LINK, for messages.
std::string AcceptedLinkValues();

LinkChoice OpenLinkFromEnv();

// The simulated keyboard alone, from the TQ780_SIM_* variables.
LinkChoice OpenSimFromEnv();

// Path of the state file: TQ780_SIM_STATE when set (empty: memory only), else
// DefaultSimStatePath(), whose folder it makes.
std::string SimStatePath();
// $XDG_STATE_HOME/tq780/sim-keyboard.json (or ~/.local/state/...), whatever TQ780_SIM_STATE
// says; nothing is made.
std::string DefaultSimStatePath();

}  // namespace tq780
