// The link's name for a host, from the port driver the control loaded: a host names the
// keyboard it programs without knowing how links are chosen.
#include <cstring>
#include <string>

#include "control/automation.h"
#include "control/port_driver.h"

extern "C" {

tqx_result TQX_GetLink(char* text, uint32_t capacity, int32_t* real) {
  if (!text) return TQX_E_POINTER;
  try {
    bool isReal = false;
    std::string error;
    const std::string name = tq780::control::LnkDriver().LinkName(&isReal, &error);
    const std::string& said = name.empty() ? error : name;
    if (said.size() >= capacity) return TQX_E_NOT_SUFFICIENT_BUFFER;
    std::memcpy(text, said.c_str(), said.size() + 1);
    if (name.empty()) return TQX_E_FAIL;
    if (real) *real = isReal ? 1 : 0;
    return TQX_S_OK;
  } catch (...) {
    return TQX_E_OUTOFMEMORY;
  }
}

}  // extern "C"
