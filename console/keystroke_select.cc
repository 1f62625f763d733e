#include "console/keystroke_select.h"

#include "console/port_keystroke_source.h"
#include "console/terminal_keystrokes.h"

namespace tq780::console {

std::unique_ptr<KeystrokeSource> OpenKeystrokeSource(ControllerPort& port,
                                                     sim::SimController* sim, KeyInput& keys) {
  if (sim) return std::make_unique<TerminalKeystrokeSource>(*sim, keys);
  return std::make_unique<PortKeystrokeSource>(port, nullptr, [&keys] {
    while (!keys.ReadKey(false).empty()) {
    }
  });
}

}  // namespace tq780::console
