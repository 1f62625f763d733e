/*
 * Builds `link` and `keys` on the already constructed `linkStatus` and `screen`, then fills
 * `nameTable`.
 */
#include "console/console.h"

#include "console/names.h"

namespace tq780::console {

Console::Console(ControllerPort& port, KeyInput& input)
    : link(port, &linkStatus), keys(input, screen) {
  BuildNameTable(nameTable);
}

}  // namespace tq780::console
