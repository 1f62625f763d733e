// The keystroke source that goes with the keyboard link.
#pragma once

#include <memory>

#include "console/key_input.h"
#include "console/keystroke_source.h"

namespace tq780::sim {
class SimController;
}

namespace tq780::console {

// The keys typed in the terminal are what the keyboard sends: through the simulated
// keyboard's controller when `sim` is set, else into a register of the source's own (a
// real keyboard types into the terminal between transfers). An input-device source that
// reads a real keyboard's own bytes and shift state takes the second place later.
std::unique_ptr<KeystrokeSource> OpenKeystrokeSource(sim::SimController* sim, KeyInput& keys);

}  // namespace tq780::console
