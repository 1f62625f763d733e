#include "console/keystroke_select.h"

#include "console/terminal_keystrokes.h"

namespace tq780::console {

std::unique_ptr<KeystrokeSource> OpenKeystrokeSource(sim::SimController* sim, KeyInput& keys) {
  return std::make_unique<TerminalKeystrokeSource>(sim, keys);
}

}  // namespace tq780::console
