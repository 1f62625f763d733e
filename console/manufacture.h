// The manufacture run ("M" on the test screen) on the console's screen: the run itself is
// keyboard/manufacture.h, over the position codes of TQ780.KEY.
#pragma once

#include "console/console.h"

namespace tq780::console {

void RunManufacture(Console& c);

}  // namespace tq780::console
