// The editor's key map file commands: F1 loads the default key map "TQ780.KEY", F2 loads a
// named file (a bare name from the data folders, the working folder first), F3 saves under a
// name in the working folder. A load replaces the key map only when the whole file
// was read; a save that fails leaves the key map and any old file as they were.
#pragma once

#include <string>

#include "console/console.h"
#include "console/editor.h"

namespace tq780::console {

// Row 23: asks for a file name; an empty answer is "TQ780-U.KEY".
std::string AskFileName(Console& c);

void LoadDefaultKeyMap(Console& c, Editor& e);  // F1
void LoadKeyMap(Console& c, Editor& e);         // F2
void SaveKeyMap(Console& c, Editor& e);         // F3

}  // namespace tq780::console
