// The keystroke source that goes with the keyboard link.
#pragma once

#include <memory>
#include <string>

#include "console/key_input.h"
#include "console/keystroke_source.h"

namespace tq780 {
class TypingKeyboard;
}

namespace tq780::console {

// TQ780_KEYS=evdev:PATH: a real keyboard's own keystrokes from a Linux input device.
// Otherwise the keys typed in the terminal are what the keyboard sends: through the
// keyboard they are typed on when there is one (Link::typing), else into a register of the source's
// own. Nothing, with `error` set, when TQ780_KEYS names a source that cannot be opened.
std::unique_ptr<KeystrokeSource> OpenKeystrokeSource(TypingKeyboard* typed, KeyInput& keys,
                                                     std::string* error);

}  // namespace tq780::console
