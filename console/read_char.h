// Menus read one character at a time: a key that gives two characters (0 and an extended
// code) is taken in two reads, so its second character reaches whichever menu reads next.
#pragma once

#include "console/console.h"

namespace tq780::console {

// One character of the key input, waiting for a key; 0..255.
int ReadChar(Console& c);

// Waits for one key, whatever it is; a half-read key counts as the key.
void WaitForKey(Console& c);

}  // namespace tq780::console
