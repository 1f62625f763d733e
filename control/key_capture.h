#pragma once

#include <memory>

#include "control/keyboard_hook.h"

namespace tq780 {

// The capture state of one control: its keyboard hook, and whether it is the capturing control of
// the process (the last one that turned capture on), whose translation receives the keystrokes.
class KeyCapture {
 public:
  // `translate` is the control's TranslateKeystroke.
  explicit KeyCapture(KeystrokeProc translate);
  ~KeyCapture();  // removes the hook; a keystroke it still holds back goes nowhere
  KeyCapture(const KeyCapture&) = delete;
  KeyCapture& operator=(const KeyCapture&) = delete;

  // CapKeyData: true while this control's hook is installed.
  bool IsOn() const { return hook_ != nullptr; }
  // Writing true installs the hook unless there is one and makes this the capturing control,
  // even when the hook could not be installed; false first hands on what the hook holds back,
  // then removes the hook and, if this is the capturing control, leaves the process without one.
  void Set(bool on);

  bool IsCapturing() const;

 private:
  void OnKeystroke(const Keystroke& stroke);
  void Remove();

  KeystrokeProc translate_;
  std::unique_ptr<KeyboardHook> hook_;
};

}  // namespace tq780
