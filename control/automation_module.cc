#include "control/automation_module.h"

#include <atomic>

namespace tq780::control {
namespace {

std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

}  // namespace

void ModuleObjectCreated() { ++g_objects; }
void ModuleObjectDestroyed() { --g_objects; }

void ModuleLock(bool lock) {
  if (lock) {
    ++g_locks;
    return;
  }
  // An unlock without a lock is ignored rather than let the count go below zero.
  long n = g_locks.load();
  while (n > 0 && !g_locks.compare_exchange_weak(n, n - 1)) {
  }
}

bool ModuleCanUnload() { return g_objects.load() == 0 && g_locks.load() == 0; }

}  // namespace tq780::control
