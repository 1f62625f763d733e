// The table of backends. A real-keyboard backend joins it as one more entry.
#include <cstdlib>
#include <iterator>
#include <string>

#include "lnkdrv/link_backend.h"
#include "lnkdrv/serio_backend.h"
#include "lnkdrv/sim_backend.h"

namespace tq780::lnk {
namespace {

constexpr Backend kBackends[] = {
    {"sim", OpenSimConnection}, {"serio:", OpenSerioConnection},  // serio:NAME
};

// A name ending in ':' takes an argument after it.
bool Matches(const std::string& value, const std::string& name) {
  if (!name.empty() && name.back() == ':')
    return value.size() > name.size() && value.rfind(name, 0) == 0;
  return value == name;
}

}  // namespace

const Backend* ChooseBackend(std::string* error) {
  const char* value = std::getenv("TQ780_LINK");
  const std::string name = (value && *value) ? value : "sim";
  std::string names;
  for (const Backend& b : kBackends) {
    if (Matches(name, b.name)) return &b;
    const std::string shown =
        std::string(b.name) + (std::string(b.name).back() == ':' ? "NAME" : "");
    names += (names.empty() ? "" : ", ") + shown;
  }
  *error = "TQ780_LINK=" + name + " is not a known link; accepted values: " + names;
  return nullptr;
}

}  // namespace tq780::lnk
