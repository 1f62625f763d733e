#include "control/registry_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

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
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return nlohmann::json::object();
    *error = path + ": " + Reason();
    return std::nullopt;
  }
  std::ifstream in(path);
  if (!in || !S_ISREG(st.st_mode)) {
    *error = path + ": cannot be read";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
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
  const std::string temp = path + ".new" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::trunc);
    if (!out) {
      *error = temp + ": " + Reason();
      return false;
    }
    out << registry.dump(2) << '\n';
    out.flush();
    if (!out) {
      *error = temp + ": write failed";
      out.close();
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    *error = path + ": " + Reason();
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace tq780::control
