#include "console/keystroke_select.h"

#include "console/evdev_keystroke_source.h"
#include "console/terminal_keystrokes.h"

namespace tq780::console {

std::unique_ptr<KeystrokeSource> OpenKeystrokeSource(TypingKeyboard* typed, KeyInput& keys,
                                                     std::string* error) {
  // The keyboard's keys reach the terminal too; a reader's flush drops them there.
  auto device = OpenEvdevFromEnv(
      [&keys] {
        while (!keys.ReadKey(false).empty()) {
        }
      },
      error);
  if (device || !error->empty()) return device;
  return std::make_unique<TerminalKeystrokeSource>(typed, keys);
}

}  // namespace tq780::console
