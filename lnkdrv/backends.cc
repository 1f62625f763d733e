// The table of backends. A real-keyboard backend joins it as one more entry.
#include <cstdlib>
#include <iterator>

#include "lnkdrv/link_backend.h"
#include "lnkdrv/sim_backend.h"

namespace tq780::lnk {
namespace {

constexpr Backend kBackends[] = {
    {"sim", OpenSimConnection},
};

}  // namespace

const Backend* ChooseBackend(std::string* error) {
  const char* value = std::getenv("TQ780_LINK");
  const std::string name = (value && *value) ? value : "sim";
  std::string names;
  for (const Backend& b : kBackends) {
    if (name == b.name) return &b;
    names += names.empty() ? b.name : std::string(", ") + b.name;
  }
  *error = "TQ780_LINK=" + name + " is not a known link; accepted values: " + names;
  return nullptr;
}

}  // namespace tq780::lnk
