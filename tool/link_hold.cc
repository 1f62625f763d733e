/*
 * Borrows the keyboard through the port driver already loaded in the process, and gives it back on
 * Release or destruction.
 */
#include "tool/link_hold.h"

#include <dlfcn.h>

namespace tq780::tool {

LinkHold::~LinkHold() { Release(); }

void LinkHold::Release() {
  if (unhold_) unhold_();
  // Nulled so that the destructor after a Release does not unhold twice.
  unhold_ = nullptr;
}

std::optional<int> LinkHold::LastReply() const {
  if (!last_reply_) return std::nullopt;
  return last_reply_();
}

bool LinkHold::Take(QString* why) {
  // The driver the control loaded; nothing is loaded here.
  void* driver = dlopen(TQ780_LNKDRV_SONAME, RTLD_NOW | RTLD_NOLOAD);
  if (!driver) return true;
  auto hold = reinterpret_cast<int (*)()>(dlsym(driver, "LNK_Hold"));
  auto unhold = reinterpret_cast<void (*)()>(dlsym(driver, "LNK_Unhold"));
  auto lastError = reinterpret_cast<const char* (*)()>(dlsym(driver, "LNK_LastError"));
  // Stored before the hold is tried, so LastReply can answer even when the hold is refused.
  last_reply_ = reinterpret_cast<int (*)()>(dlsym(driver, "LNK_LastReply"));
  dlclose(driver);  // the control keeps it loaded
  if (!hold || !unhold) return true;
  if (hold() == 0) {
    if (why && lastError) *why = QString::fromUtf8(lastError());
    return false;
  }
  unhold_ = unhold;
  return true;
}

}  // namespace tq780::tool
