// tq780x-regsvr: registers a control library into the registry of classes, or with -u
// removes it, by calling the library's own DllRegisterServer or DllUnregisterServer.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "control/automation.h"
#include "control/registry_file.h"

namespace {

constexpr const char kUsage[] =
    "usage: tq780x-regsvr [-u] [--] LIBRARY\n"
    "       tq780x-regsvr --help | --version\n"
    "Registers the control LIBRARY (its DllRegisterServer) in the registry of classes, or with\n"
    "-u removes it (DllUnregisterServer). The registry is TQ780_REGISTRY, by default\n"
    "$XDG_CONFIG_HOME/tq780/registry.json. Exit status: 0 done, 1 failed, 2 usage.\n";

int Usage(const char* problem) {
  std::fprintf(stderr, "tq780x-regsvr: %s\n%s", problem, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool remove = false;
  const char* path = nullptr;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (options && !std::strcmp(a, "--help")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (options && !std::strcmp(a, "--version")) {
      std::puts("tq780x-regsvr " TQ780_VERSION);
      return 0;
    }
    if (options && !std::strcmp(a, "--")) {
      options = false;
    } else if (options && !std::strcmp(a, "-u")) {
      remove = true;
    } else if (options && a[0] == '-') {
      // Never taken for a library name: "./-name" reaches a file of that name.
      return Usage((std::string("unknown option '") + a + "'").c_str());
    } else if (path) {
      return Usage("one LIBRARY only");
    } else {
      path = a;
    }
  }
  if (!path) return Usage("no LIBRARY given");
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
