// The five driver functions over one connection at a time.
#include "lnkdrv/lnkdrv.h"

#include <memory>
#include <mutex>
#include <string>

#include "device/link_select.h"
#include "lnkdrv/connection.h"

namespace {

std::mutex g_mutex;  // callers use one thread, but two must never share a connection
std::unique_ptr<tq780::lnk::Connection> g_connection;
bool g_hold = false;
std::unique_ptr<tq780::lnk::Connection> g_held;  // kept by LNK_Close while held
std::string g_lastError;

}  // namespace

extern "C" {

int InstallDriver(void) { return 1; }

int LNK_Open(void) {
  std::lock_guard lock(g_mutex);
  if (g_connection) {
    g_lastError = "a connection is already open";
    return 0;
  }
  if (g_held) {
    g_connection = std::move(g_held);
    g_lastError.clear();
    return 1;
  }
  std::string error;
  auto connection = std::make_unique<tq780::lnk::Connection>();
  if (connection->Open(tq780::OpenLinkFromEnv(), &error)) g_connection = std::move(connection);
  g_lastError = g_connection ? "" : error;
  return g_connection ? 1 : 0;
}

int LNK_Command(unsigned char b) {
  std::lock_guard lock(g_mutex);
  return g_connection && g_connection->Command(b) ? 1 : 0;
}

void LNK_OUT_STS(unsigned char b) {
  std::lock_guard lock(g_mutex);
  if (g_connection) g_connection->WriteCommandPort(b);
}

void LNK_Close(void) {
  std::lock_guard lock(g_mutex);
  if (g_hold && g_connection && g_connection->Holdable()) {
    g_connection->EndUse();
    g_held = std::move(g_connection);
  }
  g_connection.reset();
}

void LNK_Hold(int on) {
  std::lock_guard lock(g_mutex);
  g_hold = on != 0;
  if (!g_hold) g_held.reset();
}

const char* LNK_LastError(void) {
  std::lock_guard lock(g_mutex);
  return g_lastError.c_str();
}

}  // extern "C"
