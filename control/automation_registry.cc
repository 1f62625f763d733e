// Self-registration: the type library step, the class step, then the port driver's
// installation. Each step reads the registry file afresh and writes it back whole.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "control/automation.h"
#include "control/port_driver.h"
#include "control/registry_file.h"
#include "control/tq780x_ctrl.h"

namespace tq780::control {
namespace {

using nlohmann::json;

constexpr const char* kVersion = "1.0";

std::string Text(const tqx_guid& g) {
  char s[39];
  TQX_GuidToString(&g, s);
  return s;
}

// The absolute path of this library, as hosts will load it. Only the folder is resolved: the
// file keeps the name it was loaded by (its SONAME link), which outlives an upgrade.
std::string ModulePath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) || !info.dli_fname) return "";
  const std::string loaded = info.dli_fname;
  const std::size_t slash = loaded.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : loaded.substr(0, slash + 1);
  char resolved[PATH_MAX];
  if (!realpath(dir.c_str(), resolved)) return loaded;
  return std::string(resolved) + "/" + loaded.substr(slash == std::string::npos ? 0 : slash + 1);
}

// The object under `key`, made when missing; null when something else stands there.
json* Section(json& registry, const char* key) {
  json& s = registry[key];
  if (s.is_null()) s = json::object();
  return s.is_object() ? &s : nullptr;
}

// Runs one step on the file: read, change, write when changed. False on any failure;
// a file that cannot be read is left as it is.
template <typename Change>
bool Step(Change change) {
  const std::string path = RegistryPath();
  std::string error;
  auto registry = ReadRegistry(path, &error);
  if (!registry) return false;
  bool changed = false;
  if (!change(*registry, changed)) return false;
  return !changed || WriteRegistry(path, *registry, &error);
}

bool AddTypeLib(json& r, bool& changed) {
  json* libs = Section(r, "TypeLib");
  json* interfaces = Section(r, "Interface");
  const std::string path = ModulePath();
  if (!libs || !interfaces || path.empty()) return false;
  const std::string libid = Text(TQX_LIBID_TQ780XLib);
  json& lib = (*libs)[libid];
  if (!lib.is_object()) lib = json::object();
  const std::size_t slash = path.rfind('/');
  lib[kVersion] = {{"name", "TQ780X ActiveX Control module"},
                   {"lcid", 0},
                   {"path", path},
                   {"helpdir", slash == std::string::npos ? "." : path.substr(0, slash)},
                   {"flags", 2}};
  for (const auto& [iid, name] : {std::pair{TQX_DIID__DTQ780X, "_DTQ780X"},
                                  std::pair{TQX_DIID__DTQ780XEvents, "_DTQ780XEvents"}}) {
    (*interfaces)[Text(iid)] = {{"name", name}, {"TypeLib", libid}, {"Version", kVersion}};
  }
  changed = true;
  return true;
}

bool AddClasses(json& r, bool& changed) {
  json* classes = Section(r, "CLSID");
  json* progIds = Section(r, "ProgID");
  const std::string path = ModulePath();
  if (!classes || !progIds || path.empty()) return false;
  const std::string control = Text(TQX_CLSID_TQ780X);
  const std::string page = Text(TQX_CLSID_TQ780XPropPage);
  (*classes)[control] = {{"name", TQX_LoadString(1)},
                         {"ProgID", TQX_PROGID_TQ780X},
                         {"InprocServer32", path},
                         {"ThreadingModel", "Apartment"},
                         {"Control", true},
                         {"ToolboxBitmap32", path + ", 1"},
                         {"MiscStatus", CTQ780XCtrl::kMiscStatus},
                         {"TypeLib", Text(TQX_LIBID_TQ780XLib)},
                         {"Version", kVersion}};
  (*classes)[page] = {{"name", TQX_LoadString(2)},
                      {"ProgID", TQX_PROGID_TQ780XPropPage},
                      {"InprocServer32", path},
                      {"ThreadingModel", "Apartment"}};
  (*progIds)[TQX_PROGID_TQ780X] = {{"name", TQX_LoadString(1)}, {"CLSID", control}};
  (*progIds)[TQX_PROGID_TQ780XPropPage] = {{"name", TQX_LoadString(2)}, {"CLSID", page}};
  changed = true;
  return true;
}

// Erases r[section][key] when present; a section of the wrong kind is a failure.
bool Erase(json& r, const char* section, const std::string& key, bool& changed) {
  if (!r.contains(section)) return true;
  json& s = r[section];
  if (!s.is_object()) return false;
  if (s.erase(key) > 0) changed = true;
  if (s.empty()) r.erase(section);
  return true;
}

bool RemoveTypeLib(json& r, bool& changed) {
  const std::string libid = Text(TQX_LIBID_TQ780XLib);
  if (r.contains("TypeLib")) {
    json& libs = r["TypeLib"];
    if (!libs.is_object()) return false;
    if (libs.contains(libid)) {
      json& lib = libs[libid];
      if (!lib.is_object()) return false;
      if (lib.erase(kVersion) > 0) changed = true;
      // Other versions of the library stay.
      if (lib.empty()) Erase(r, "TypeLib", libid, changed);
    }
  }
  return Erase(r, "Interface", Text(TQX_DIID__DTQ780X), changed) &&
         Erase(r, "Interface", Text(TQX_DIID__DTQ780XEvents), changed);
}

bool RemoveClasses(json& r, bool& changed) {
  return Erase(r, "CLSID", Text(TQX_CLSID_TQ780X), changed) &&
         Erase(r, "CLSID", Text(TQX_CLSID_TQ780XPropPage), changed) &&
         Erase(r, "ProgID", TQX_PROGID_TQ780X, changed) &&
         Erase(r, "ProgID", TQX_PROGID_TQ780XPropPage, changed);
}

template <typename F>
tqx_result Guarded(F f) {
  try {
    return f();
  } catch (...) {
    return TQX_E_OUTOFMEMORY;
  }
}

}  // namespace
}  // namespace tq780::control

extern "C" {

tqx_result DllRegisterServer(void) {
  using namespace tq780::control;
  return Guarded([] {
    if (!Step(AddTypeLib)) return TQX_SELFREG_E_TYPELIB;
    if (!Step(AddClasses)) return TQX_SELFREG_E_CLASS;
    LnkDriver().InstallDriver();
    return TQX_S_OK;
  });
}

tqx_result DllUnregisterServer(void) {
  using namespace tq780::control;
  return Guarded([] {
    if (!Step(RemoveTypeLib)) return TQX_SELFREG_E_TYPELIB;
    if (!Step(RemoveClasses)) return TQX_SELFREG_E_CLASS;
    return TQX_S_OK;
  });
}

uint32_t TQX_RegistryPath(char* buffer, uint32_t capacity) {
  const std::string path = tq780::control::RegistryPath();
  if (buffer && capacity > path.size()) std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<uint32_t>(path.size());
}

}  // extern "C"
