// Creation by class identifier for hosts: the registry names the library, the library's
// class factory makes the object.
#include "control/host.h"

#include <dlfcn.h>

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

// The library registered for `clsid`, or "".
std::string LibraryOf(const tqx_guid& clsid) {
  std::string error;
  auto registry = tq780::control::ReadRegistry(tq780::control::RegistryPath(), &error);
  if (!registry) return "";
  const auto classes = registry->find("CLSID");
  if (classes == registry->end() || !classes->is_object()) return "";
  const auto entry = classes->find(Text(clsid));
  if (entry == classes->end() || !entry->is_object()) return "";
  const auto path = entry->find("InprocServer32");
  return path != entry->end() && path->is_string() ? path->get<std::string>() : "";
}

}  // namespace

extern "C" {

tqx_result TQX_CoCreateInstance(const tqx_guid* clsid, const tqx_guid* iid, tqx_object** out) {
  if (!clsid || !iid || !out) return TQX_E_POINTER;
  *out = nullptr;
  try {
    const std::string path = LibraryOf(*clsid);
    if (path.empty()) return TQX_REGDB_E_CLASSNOTREG;
    std::lock_guard lock(g_mutex);
    void*& handle = g_loaded[path];
    if (!handle) handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      g_loaded.erase(path);
      return TQX_E_FAIL;
    }
    auto get = reinterpret_cast<GetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    if (!get) return TQX_E_FAIL;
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
