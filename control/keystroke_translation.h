#pragma once

#include <cstdint>

namespace tq780 {

// Where the translation of a keystroke goes: the capturing control's event and key table.
class KeystrokeOutput {
 public:
  virtual ~KeystrokeOutput() = default;
  // A fresh press of a key the table knows, before the bytes of that press.
  virtual void OnVirtualKey(int virtual_key) = 0;
  // One set-2 byte of the keystroke.
  virtual void AddKeyCode(int code) = 0;
};

// Turns one keystroke into the set-2 bytes a keyboard would send for it. Ordinary keys are
// written whole (make and break) when released; Shift, Ctrl and Alt as make at the press and
// break at the release, so they enclose what is typed while they are held.
void TranslateKeystroke(KeystrokeOutput& out, int virtual_key, int repeat_count, uint32_t flags);

}  // namespace tq780
