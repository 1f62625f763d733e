// The five driver functions over one connection at a time.
#include "lnkdrv/lnkdrv.h"

#include <memory>
#include <mutex>
#include <string>

#include "device/link_config.h"
#include "device/link_select.h"
#include "lnkdrv/connection.h"
#include "protocol/frames.h"

namespace {

std::mutex g_mutex;  // callers use one thread, but two must never share a connection
std::unique_ptr<tq780::lnk::Connection> g_connection;
std::string g_lastError;
std::string g_linkName;
bool g_held = false;   // g_connection outlives the brackets, until LNK_Unhold
bool g_inUse = false;  // a bracket is open on the held connection
int g_lastReply = -1;  // the answer to the last LNK_Command; -1: none

// Opens g_connection; false with g_lastError set.
bool OpenConnection() {
  if (g_connection) {
    g_lastError = "a connection is already open";
    return false;
  }
  std::string error;
  auto connection = std::make_unique<tq780::lnk::Connection>();
  if (connection->Open(tq780::OpenLinkFromEnv(), &error)) g_connection = std::move(connection);
  g_lastError = g_connection ? "" : error;
  return g_connection != nullptr;
}

}  // namespace

extern "C" {

int InstallDriver(void) { return 1; }

int LNK_Open(void) {
  std::lock_guard lock(g_mutex);
  g_lastReply = -1;
  if (g_held) {
    if (g_inUse) {
      g_lastError = "a connection is already open";
      return 0;
    }
    g_inUse = true;
    g_lastError.clear();
    return 1;
  }
  return OpenConnection() ? 1 : 0;
}

int LNK_Command(unsigned char b) {
  std::lock_guard lock(g_mutex);
  g_lastReply = -1;
  if (!g_connection || (g_held && !g_inUse)) return 0;
  const auto reply = g_connection->Command(b);
  if (reply) g_lastReply = *reply;
  return reply == tq780::kAck ? 1 : 0;
}

void LNK_OUT_STS(unsigned char b) {
  std::lock_guard lock(g_mutex);
  if (g_held && !g_inUse) return;
  if (g_connection) g_connection->WriteCommandPort(b);
}

void LNK_Close(void) {
  std::lock_guard lock(g_mutex);
  if (g_held) {
    // The port stays borrowed, but each bracket is a connection of its own for the rate rule.
    if (g_inUse && g_connection) g_connection->EndUse();
    g_inUse = false;
    return;
  }
  g_connection.reset();
}

int LNK_Hold(void) {
  std::lock_guard lock(g_mutex);
  g_lastReply = -1;
  if (g_held) {
    g_lastError = "the keyboard is already held";
    return 0;
  }
  if (!OpenConnection()) return 0;
  g_held = true;
  g_inUse = false;
  return 1;
}

void LNK_Unhold(void) {
  std::lock_guard lock(g_mutex);
  if (!g_held) return;
  g_held = g_inUse = false;
  g_connection.reset();
}

const char* LNK_LinkName(int* real) {
  std::lock_guard lock(g_mutex);
  std::string error;
  const auto setting = tq780::ResolveLink(std::nullopt, &error);
  const tq780::LinkFacts facts = setting ? tq780::DescribeLink(setting->value) : tq780::LinkFacts{};
  if (!setting) g_lastError = error;
  g_linkName = facts.name;
  if (real) *real = facts.real ? 1 : 0;
  return g_linkName.c_str();
}

int LNK_LastReply(void) {
  std::lock_guard lock(g_mutex);
  return g_lastReply;
}

const char* LNK_LastError(void) {
  std::lock_guard lock(g_mutex);
  return g_lastError.c_str();
}

}  // extern "C"
