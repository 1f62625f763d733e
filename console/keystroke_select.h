// The keystroke source that goes with the keyboard link.
#pragma once

#include <memory>

#include "console/key_input.h"
#include "console/keystroke_source.h"
#include "protocol/controller_port.h"

namespace tq780::sim {
class SimController;
}

namespace tq780::console {

// On the simulated keyboard (`sim` set) the keys typed in the terminal are what the keyboard
// sends. Otherwise the controller port's data register, with no shift-status word and the
// key input as the keyboard buffer; an input-device source will supply the shift state.
std::unique_ptr<KeystrokeSource> OpenKeystrokeSource(ControllerPort& port,
                                                     sim::SimController* sim, KeyInput& keys);

}  // namespace tq780::console
