// Creation by class identifier for hosts: the registry names the library, the library's
// class factory makes the object.
#include "control/host.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>

#include "control/registry_file.h"

namespace {

using GetClassObjectFn = tqx_result (*)(const tqx_guid*, const tqx_guid*, tqx_object**);
using CanUnloadFn = tqx_result (*)(void);

std::mutex g_mutex;
std::map<std::string, void*> g_loaded;  // library path -> dlopen handle

std::string Text(const tqx_guid& g) {
  char s[39];
  TQX_GuidToString(&g, s);
  return s;
}

thread_local std::string g_problem;  // why the last creation found no library to load

// The library registered for `clsid`, or "".
std::string LibraryOf(const tqx_guid& clsid) {
  std::string error;
  auto registry = tq780::control::ReadRegistry(tq780::control::RegistryPath(), &error);
  if (!registry) {
    g_problem = error;
    return "";
  }
  const auto classes = registry->find("CLSID");
  if (classes == registry->end() || !classes->is_object()) return "";
  const auto entry = classes->find(Text(clsid));
  if (entry == classes->end() || !entry->is_object()) return "";
  const auto path = entry->find("InprocServer32");
  return path != entry->end() && path->is_string() ? path->get<std::string>() : "";
}

// Whether the library the registry names for `clsid` may be loaded: the registry and the
// library can be changed by nobody but root and this user (else whoever can write either
// runs code in every host), and the path is absolute (else it depends on the working folder
// and the loader's search). A library that no longer exists (its package was removed) is a
// stale entry: the class counts as not registered. Sets g_problem when it may not.
tqx_result CheckLibrary(const std::string& registry, const std::string& clsid,
                        const std::string& path) {
  using tq780::control::UntrustedReason;
  if (std::string why = UntrustedReason(registry); !why.empty()) {
    g_problem = "the registry is not loaded from: " + why;
    return TQX_E_ACCESSDENIED;
  }
  const std::string entry = registry + ": class " + clsid + " names " + path;
  if (path.empty() || path[0] != '/') {
    g_problem = entry + ", which is not an absolute path; it is not loaded";
    return TQX_E_ACCESSDENIED;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
    g_problem = entry + ", which no longer exists: a stale entry";
    return TQX_REGDB_E_CLASSNOTREG;
  }
  if (std::string why = UntrustedReason(path); !why.empty()) {
    g_problem = entry + ", which is not loaded: " + why;
    return TQX_E_ACCESSDENIED;
  }
  return TQX_S_OK;
}

}  // namespace

extern "C" {

tqx_result TQX_CoCreateInstance(const tqx_guid* clsid, const tqx_guid* iid, tqx_object** out) {
  if (!clsid || !iid || !out) return TQX_E_POINTER;
  *out = nullptr;
  try {
    g_problem.clear();
    const std::string path = LibraryOf(*clsid);
    if (path.empty()) {
      if (g_problem.empty()) g_problem = "class " + Text(*clsid) + " is not registered";
      return TQX_REGDB_E_CLASSNOTREG;
    }
    std::lock_guard lock(g_mutex);
    void*& handle = g_loaded[path];
    if (!handle) {
      const tqx_result allowed = CheckLibrary(tq780::control::RegistryPath(), Text(*clsid), path);
      if (TQX_FAILED(allowed)) {
        g_loaded.erase(path);
        return allowed;
      }
      handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!handle) {
      const char* why = dlerror();
      g_problem = path + ": " + (why ? why : "cannot be loaded");
      g_loaded.erase(path);
      return TQX_E_FAIL;
    }
    auto get = reinterpret_cast<GetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    if (!get) {
      g_problem = path + ": no DllGetClassObject";
      return TQX_E_FAIL;
    }
    tqx_object* factory = nullptr;
    tqx_result r = get(clsid, &TQX_IID_IClassFactory, &factory);
    if (TQX_FAILED(r)) return r;
    r = factory->vtbl->CreateInstance(factory, nullptr, iid, out);
    factory->vtbl->Release(factory);
    return r;
  } catch (...) {
    return TQX_E_OUTOFMEMORY;
  }
}

tqx_result TQX_GetInprocServer(const tqx_guid* clsid, char* path, size_t size) {
  if (!clsid || !path) return TQX_E_POINTER;
  try {
    const std::string library = LibraryOf(*clsid);
    if (library.empty()) return TQX_REGDB_E_CLASSNOTREG;
    if (library.size() >= size) return TQX_E_NOT_SUFFICIENT_BUFFER;
    library.copy(path, library.size());
    path[library.size()] = '\0';
    return TQX_S_OK;
  } catch (...) {
    return TQX_E_OUTOFMEMORY;
  }
}

tqx_result TQX_CLSIDFromProgID(const char* progId, tqx_guid* clsid) {
  if (!progId || !clsid) return TQX_E_POINTER;
  try {
    std::string error;
    auto registry = tq780::control::ReadRegistry(tq780::control::RegistryPath(), &error);
    if (!registry) return TQX_REGDB_E_CLASSNOTREG;
    const auto ids = registry->find("ProgID");
    if (ids == registry->end() || !ids->is_object()) return TQX_REGDB_E_CLASSNOTREG;
    const auto entry = ids->find(progId);
    if (entry == ids->end() || !entry->is_object()) return TQX_REGDB_E_CLASSNOTREG;
    const auto id = entry->find("CLSID");
    if (id == entry->end() || !id->is_string()) return TQX_REGDB_E_CLASSNOTREG;
    return TQX_GuidFromString(id->get<std::string>().c_str(), clsid) ? TQX_S_OK
                                                                     : TQX_REGDB_E_CLASSNOTREG;
  } catch (...) {
    return TQX_E_OUTOFMEMORY;
  }
}

const char* TQX_LastHostProblem(void) { return g_problem.c_str(); }

void TQX_CoFreeUnusedLibraries(void) {
  std::lock_guard lock(g_mutex);
  for (auto it = g_loaded.begin(); it != g_loaded.end();) {
    auto canUnload = reinterpret_cast<CanUnloadFn>(dlsym(it->second, "DllCanUnloadNow"));
    if (canUnload && canUnload() == TQX_S_OK) {
      dlclose(it->second);
      it = g_loaded.erase(it);
    } else {
      ++it;
    }
  }
}

}  // extern "C"
