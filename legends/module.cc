#include "legends/module.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) void tq780_legends_make_v1(
    const tq780::legends::LegendsJob* job, tq780::legends::LegendsDone* done) {
  *done = tq780::legends::MakeLegends(*job);
}

// The declaration the loader looks up by name must be this function's type.
static_assert(std::is_same_v<decltype(&tq780_legends_make_v1), tq780::legends::ModuleEntry>);
