// tq780x-regsvr: registers a control library into the registry of classes, or with -u
// removes it, by calling the library's own DllRegisterServer or DllUnregisterServer.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "control/automation.h"
#include "control/registry_file.h"

int main(int argc, char** argv) {
  const bool remove = argc == 3 && std::strcmp(argv[1], "-u") == 0;
  if (argc != 2 && !remove) {
    std::fprintf(stderr, "usage: %s [-u] LIBRARY\n", argv[0]);
    return 2;
  }
  const char* path = argv[argc - 1];
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  const char* entry = remove ? "DllUnregisterServer" : "DllRegisterServer";
  auto fn = reinterpret_cast<tqx_result (*)(void)>(dlsym(module, entry));
  if (!fn) {
    std::fprintf(stderr, "%s: no %s\n", path, entry);
    return 1;
  }
  const tqx_result r = fn();
  if (TQX_FAILED(r)) {
    std::fprintf(stderr, "%s: %s failed: 0x%08X\n", path, entry, static_cast<unsigned>(r));
    return 1;
  }
  std::printf("%s: %s in %s\n", path, remove ? "unregistered" : "registered",
              tq780::control::RegistryPath().c_str());
  return 0;
}
