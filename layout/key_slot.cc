#include "layout/key_slot.h"

#include <cmath>
#include <cstdlib>

namespace tq780::layout {

int KeySlot::strokeCount() const {
  // The count is kept as text (" 3"); an empty text counts 0.
  const double v = std::strtod(names[0].c_str(), nullptr);
  return static_cast<int>(std::lround(v));
}

}  // namespace tq780::layout
