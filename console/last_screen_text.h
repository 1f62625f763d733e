// The text the console leaves on the terminal once it has given the terminal back.
#pragma once

#include <string>

#include "console/screen.h"

namespace tq780::console {

// The screen's rows down to the last one that is not blank, each without its trailing
// blanks and with a line end; characters outside ASCII as their nearest ASCII look-alike.
// After the terminal is given back, this keeps the last message in view.
std::string LastScreenText(const Screen& screen);

}  // namespace tq780::console
