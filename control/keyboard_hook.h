#pragma once

#include <functional>
#include <memory>

#include "control/keystroke.h"

namespace tq780 {

// A keyboard hook on the host's user-interface thread: while it lives, it hands every key press
// and release of that thread to its procedure before the window sees it, and lets the keystroke
// go on unchanged. Removed when destroyed.
class KeyboardHook {
 public:
  virtual ~KeyboardHook() = default;
  // Hands on at once a keystroke the hook still holds back (a release waiting to be told
  // from an auto-repeat), so that it is not lost with the hook.
  virtual void HandOnHeld() {}
};

using KeystrokeProc = std::function<void(const Keystroke&)>;

// Null when the host has no user interface to watch on the calling thread (no GUI application,
// or a call from another thread).
std::unique_ptr<KeyboardHook> InstallKeyboardHook(KeystrokeProc proc);

// How many hooks are installed in this process.
int InstalledKeyboardHooks();

}  // namespace tq780
