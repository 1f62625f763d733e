#include "tool/control_entry.h"

#include <dlfcn.h>

#include "control/automation.h"
#include "control/host.h"

namespace tq780::tool {

void* ControlEntry(const char* name) {
  char path[4096];
  if (TQX_FAILED(TQX_GetInprocServer(&TQX_CLSID_TQ780X, path, sizeof path))) return nullptr;
  void* library = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (!library) return nullptr;
  void* entry = dlsym(library, name);
  dlclose(library);  // the control keeps it loaded
  return entry;
}

}  // namespace tq780::tool
