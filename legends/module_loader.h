// Runs a legends job in the renderer module, which lies with the program's libraries
// (lib/<triplet>/tq780/legends.so beside bin/, in the build tree as installed). Knows no Qt.
#pragma once

#include <string>

#include "legends/make_legends.h"

namespace tq780::legends {

// Where the module of the running program lies.
std::string ModulePath();

// The job done by the module at `path`. A module that cannot be loaded (missing, not a
// module, a library it needs not installed, of another build) is a file fault naming it.
// The module stays loaded for the rest of the process: Qt is not made to unload.
LegendsDone RunLegendsModule(const LegendsJob& job, const std::string& path = ModulePath());

}  // namespace tq780::legends
