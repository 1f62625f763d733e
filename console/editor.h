// The key-code editor's own state: the key map it edits, kept from one visit of the editor
// to the next, and the key selected on its layout screen.
#pragma once

#include "console/console.h"
#include "layout/key_slot.h"

namespace tq780::console {

using layout::KeyMap;

struct Editor {
  KeyMap keyMap;
  int selected = 0;          // selected key as a position index 0..83
  int previous = 0;          // the key selected before, drawn back in normal video
  bool formMissing = false;  // the last layout screen drawn found no usable form
};

}  // namespace tq780::console
