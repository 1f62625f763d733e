#include "console/console.h"

#include <cmath>
#include <cstdlib>

#include "console/names.h"

namespace tq780::console {

Console::Console(ControllerPort& port, KeyInput& input) : link(port, screen), keys(input, screen) {
  BuildNameTable(nameTable);
}

int KeySlot::strokeCount() const {
  // The count is kept as text (" 3"); an empty text counts 0.
  const double v = std::strtod(names[0].c_str(), nullptr);
  return static_cast<int>(std::lround(v));
}

}  // namespace tq780::console
