// The manufacture run ("M" on the test screen) on the console's screen: the run itself is
// keyboard/manufacture.h, over the position codes of TQ780.KEY.
#pragma once

#include "console/console.h"
#include "keyboard/position_code_file.h"

namespace tq780::console {

// Reads TQ780.KEY over `codes`, which keep what the run sent.
void RunManufacture(Console& c, keyboard::PositionCodes& codes);

}  // namespace tq780::console
