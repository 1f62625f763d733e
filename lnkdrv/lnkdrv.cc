// The driver's C functions: each is one transition of the one driver state.
#include "lnkdrv/lnkdrv.h"

#include <mutex>

#include "lnkdrv/driver.h"

namespace tq780::lnk {
namespace {

std::mutex g_mutex;  // callers use one thread, but two must never share a connection
Driver g_driver;

}  // namespace

DriverState CurrentDriverState() {
  std::lock_guard lock(g_mutex);
  return g_driver.state();
}

}  // namespace tq780::lnk

using tq780::lnk::g_driver;
using tq780::lnk::g_mutex;

extern "C" {

int InstallDriver(void) { return 1; }

int LNK_Open(void) {
  std::lock_guard lock(g_mutex);
  return g_driver.Open();
}

int LNK_Command(unsigned char b) {
  std::lock_guard lock(g_mutex);
  return g_driver.Command(b);
}

void LNK_OUT_STS(unsigned char b) {
  std::lock_guard lock(g_mutex);
  g_driver.OutSts(b);
}

void LNK_Close(void) {
  std::lock_guard lock(g_mutex);
  g_driver.Close();
}

int LNK_Hold(void) {
  std::lock_guard lock(g_mutex);
  return g_driver.Hold();
}

void LNK_Unhold(void) {
  std::lock_guard lock(g_mutex);
  g_driver.Unhold();
}

const char* LNK_LinkName(int* real) {
  std::lock_guard lock(g_mutex);
  return g_driver.LinkName(real).c_str();
}

int LNK_LastReply(void) {
  std::lock_guard lock(g_mutex);
  return g_driver.LastReply();
}

const char* LNK_LastError(void) {
  std::lock_guard lock(g_mutex);
  return g_driver.LastError().c_str();
}

}  // extern "C"
