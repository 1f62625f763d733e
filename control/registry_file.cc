#include "control/registry_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "protocol/saved_file.h"

namespace tq780::control {
namespace {

std::string Reason() { return std::strerror(errno); }

bool MakeDirs(const std::string& dir) {
  for (std::size_t i = 1; i <= dir.size(); ++i) {
    if (i != dir.size() && dir[i] != '/') continue;
    const std::string part = dir.substr(0, i);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

int NestingDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char ch : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (ch == '\\') {
        escaped = true;
      } else if (ch == '"') {
        inString = false;
      }
      continue;
    }
    if (ch == '"') {
      inString = true;
    } else if (ch == '{' || ch == '[') {
      deepest = std::max(deepest, ++depth);
    } else if (ch == '}' || ch == ']') {
      --depth;
    }
  }
  return deepest;
}

std::string RegistryPath() {
  if (const char* p = std::getenv("TQ780_REGISTRY"); p && *p) return p;
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
    base = x;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    base = std::string(h) + "/.config";
  } else {
    base = ".";
  }
  return base + "/tq780/registry.json";
}

std::optional<nlohmann::json> ReadRegistry(const std::string& path, std::string* error) {
  const FileRead file = ReadRegularFile(path, kMaxRegistryBytes);
  if (file.result == FileRead::kMissing) return nlohmann::json::object();
  if (file.result != FileRead::kOk) {
    *error = path + ": " + file.reason;
    return std::nullopt;
  }
  // Writing a tree back recurses once per level, and indents each level further: a deep
  // file would overflow the stack or be rewritten many times its size.
  if (NestingDepth(file.text) > kMaxRegistryDepth) {
    *error = path + ": nested deeper than " + std::to_string(kMaxRegistryDepth) + " levels";
    return std::nullopt;
  }
  nlohmann::json j = nlohmann::json::parse(file.text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    *error = path + ": not a registry (a JSON object)";
    return std::nullopt;
  }
  return j;
}

bool WriteRegistry(const std::string& path, const nlohmann::json& registry, std::string* error) {
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirs(path.substr(0, slash))) {
    *error = path + ": " + Reason();
    return false;
  }
  RemoveStaleTempFiles(path);  // left by a registration that was killed while it wrote
  std::string reason;
  if (!ReplaceFile(path, registry.dump(2) + '\n', &reason)) {
    *error = path + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace tq780::control
