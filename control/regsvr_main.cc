// tq780x-regsvr: registers a control library into the registry of classes, or with -u
// removes it, by calling the library's own DllRegisterServer or DllUnregisterServer.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "control/automation.h"
#include "control/registry_file.h"
#include "protocol/printable.h"

namespace {

constexpr const char kUsage[] =
    "usage: tq780x-regsvr [-u] [--] LIBRARY\n"
    "       tq780x-regsvr --help | --version\n"
    "Registers the control LIBRARY (its DllRegisterServer) in the registry of classes, or with\n"
    "-u removes it (DllUnregisterServer). The registry is TQ780_REGISTRY, by default\n"
    "$XDG_CONFIG_HOME/tq780/registry.json. Exit status: 0 done, 1 failed, 2 usage.\n";

// The library the registry names for the keyboard control when that file no longer exists
// (its package was purged), else "": registering replaces such a stale entry.
std::string StaleControlEntry(const std::string& registry) {
  // A registry that cannot be read counts as having no stale entry: the error text is dropped and
  // registering goes on.
  std::string error;
  const auto r = tq780::control::ReadRegistry(registry, &error);
  if (!r) return "";
  const auto classes = r->find("CLSID");
  if (classes == r->end() || !classes->is_object()) return "";
  const auto entry = classes->find(TQX_CLSID_TQ780X_STRING);
  if (entry == classes->end() || !entry->is_object()) return "";
  const auto library = entry->find("InprocServer32");
  if (library == entry->end() || !library->is_string()) return "";
  const std::string path = library->get<std::string>();
  struct stat st {};
  // Only ENOENT makes an entry stale. A file that is there but cannot be reached, say with EACCES,
  // gives "" like one that exists.
  return ::stat(path.c_str(), &st) != 0 && errno == ENOENT ? path : "";
}

// Returns the exit status for wrong usage, so main can return the call itself.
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
  const std::string registry = tq780::control::RegistryPath();
  const std::string stale = remove ? "" : StaleControlEntry(registry);
  auto fn = reinterpret_cast<tqx_result (*)(void)>(dlsym(module, entry));
  if (!fn) {
    std::fprintf(stderr, "%s: no %s\n", path, entry);
    return 1;
  }
  const tqx_result r = fn();
  if (TQX_FAILED(r)) {
    // The entry point answers only a code; a registry it could not read is the usual cause.
    std::string why;
    if (!tq780::control::ReadRegistry(registry, &why) && !why.empty())
      why = " (" + why + ")";
    else
      why.clear();
    std::fprintf(stderr, "%s: %s failed: 0x%08X%s\n", path, entry, static_cast<unsigned>(r),
                 tq780::PrintableMessage(why).c_str());
    return 1;
  }
  if (!stale.empty() && StaleControlEntry(registry).empty()) {
    std::fprintf(stderr,
                 "tq780x-regsvr: %s named %s for the keyboard control, which no longer exists "
                 "(a stale entry); replaced\n",
                 registry.c_str(), stale.c_str());
  }
  std::printf("%s: %s in %s\n", path, remove ? "unregistered" : "registered", registry.c_str());
  return 0;
}
