// The clear menu (F4) and the program menu (F5) of the key-code editor: all keys, the
// selected key, or back without action.
#pragma once

#include "console/console.h"

namespace tq780::console {

void RunClearMenu(Console& c);
void RunProgramMenu(Console& c);
// Every key's code count and code entries 1..65 become 0, and its stroke names are emptied.
void ClearAllKeys(Console& c);

}  // namespace tq780::console
