// The manufacture run ("M" on the test screen): programs a new keyboard in one pass with the
// position codes of TQ780.KEY, the six settings 0x80..0x85 at 0 and the U.S. keyboard type
// with its character table. Each step reports on its own bytes; a failed byte stops nothing.
#pragma once

#include "console/console.h"
#include "protocol/frames.h"

namespace tq780::console {

// The bytes of the three steps, from the console's position codes and character table.
Bytes PositionCodeBytes(const Console& c);  // 84 direct key packets, 420 bytes
Bytes SettingBytes();                       // 6 direct setting packets, 30 bytes
Bytes KeyboardTypeBytes(const Console& c);  // keyboard type and 128 characters, 645 bytes

void RunManufacture(Console& c);

}  // namespace tq780::console
