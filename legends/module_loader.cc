#include "legends/module_loader.h"

#include <dlfcn.h>

#include <filesystem>

#include "legends/module.h"

#ifndef TQ780_LIB_FROM_BIN
#define TQ780_LIB_FROM_BIN "../lib"
#endif

namespace tq780::legends {

std::string ModulePath() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path bin = error ? std::filesystem::path(".") : exe.parent_path();
  // For /opt/bin/tq780 and "../lib" this gives /opt/lib/tq780/legends.so.
  return (bin / TQ780_LIB_FROM_BIN / "tq780" / "legends.so").lexically_normal().string();
}

LegendsDone RunLegendsModule(const LegendsJob& job, const std::string& path) {
  LegendsDone done;
  done.fault = LegendsDone::Fault::kFile;
  const std::string cannot = "the legends renderer " + path + " cannot be loaded: ";
  // Drawn with Qt, the renderer comes with the tool; a station without a screen has neither.
  std::error_code absent;
  if (!std::filesystem::exists(path, absent)) {
    done.error = "the legends renderer " + path +
                 " is not installed: it comes with the programming tool (the package tq780pro)";
    return done;
  }
  dlerror();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!module) {
    std::string why = dlerror();
    // The loader's own text starts with the path when the module itself is at fault.
    if (why.starts_with(path + ": ")) why.erase(0, path.size() + 2);
    done.error = cannot + why;
    return done;
  }
  const auto entry = reinterpret_cast<ModuleEntry>(dlsym(module, kModuleEntry));
  if (!entry) {
    done.error = cannot + "it has no " + kModuleEntry + " (a module of another version)";
    return done;
  }
  entry(&job, &done);
  return done;
}

}  // namespace tq780::legends
