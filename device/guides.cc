/*
 * Resolves a guide's path from the running executable's location, falling back to a path relative
 * to the working directory.
 */
#include "device/guides.h"

#include <filesystem>
#include <system_error>

#ifndef TQ780_DOCS_FROM_BIN
#define TQ780_DOCS_FROM_BIN "../share/doc/tq780/docs"
#endif

namespace tq780 {

std::string GuidePathFor(const std::string& exe, const std::string& name) {
  std::error_code error;
  const std::filesystem::path installed =
      (std::filesystem::path(exe).parent_path() / TQ780_DOCS_FROM_BIN / name).lexically_normal();
  // With an empty exe the candidate would depend on the working directory, so it is skipped.
  if (!exe.empty() && std::filesystem::exists(installed, error)) return installed.string();
  return "docs/" + name;
}

std::string GuidePath(const std::string& name) {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return GuidePathFor(error ? "" : exe.string(), name);
}

}  // namespace tq780
