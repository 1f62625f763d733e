// The keyboard held for a host across many device members, and the keyboard's last answer,
// from the port driver the control loaded: a host needs no way of its own into the driver.
#include <algorithm>
#include <cstring>
#include <string>

#include "control/automation.h"
#include "control/port_driver.h"

namespace {

// `text` cut to `capacity` bytes with its 0, at a character's start so that it stays UTF-8.
void CopyCut(const std::string& text, char* out, uint32_t capacity) {
  if (!out || capacity == 0) return;
  std::size_t n = std::min<std::size_t>(text.size(), capacity - 1);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

extern "C" {

tqx_result TQX_Hold(char* why, uint32_t capacity) {
  try {
    std::string error;
    if (tq780::control::LnkDriver().Hold(&error)) {
      CopyCut("", why, capacity);
      return TQX_S_OK;
    }
    CopyCut(error, why, capacity);
    return TQX_E_FAIL;
  } catch (...) {
    return TQX_E_OUTOFMEMORY;
  }
}

void TQX_Unhold(void) { tq780::control::LnkDriver().Unhold(); }

int32_t TQX_LastReply(void) { return tq780::control::LnkDriver().LastReply(); }

}  // extern "C"
