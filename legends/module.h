// The legends renderer as a module of its own (legends.so): it draws with Qt, and the command
// line loads it, and with it Qt, only when it prints legends. The module exports one function.
#pragma once

#include "legends/make_legends.h"

namespace tq780::legends {

// The entry's name carries a number that changes whenever LegendsJob or LegendsDone does, so
// that a module of another build is refused rather than called with the wrong layout.
inline constexpr char kModuleEntry[] = "tq780_legends_make_v1";
using ModuleEntry = void (*)(const LegendsJob* job, LegendsDone* done);

}  // namespace tq780::legends
