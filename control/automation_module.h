// The module's count of live objects and server locks, for DllCanUnloadNow.
#pragma once

namespace tq780::control {

void ModuleObjectCreated();
void ModuleObjectDestroyed();
void ModuleLock(bool lock);
bool ModuleCanUnload();

}  // namespace tq780::control
