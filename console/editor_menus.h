// The clear menu (F4) and the program menu (F5) of the key-code editor: all keys, the
// selected key, or back without action.
#pragma once

#include "console/console.h"
#include "console/editor.h"

namespace tq780::console {

void RunClearMenu(Console& c, Editor& e);
void RunProgramMenu(Console& c, Editor& e);
// Every key's code count and code entries 1..65 become 0, and its stroke names are emptied.
void ClearAllKeys(KeyMap& keyMap);

}  // namespace tq780::console
