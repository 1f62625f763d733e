// What the fuzz targets share: a scratch folder of their own, whole-file reads and writes,
// and a way to stop a target loudly when something that must hold does not.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

namespace tq780::fuzz {

// A folder of this process's own, made once and entered, so that targets that read files by
// name (the console reads its working folder) find only what they put there.
inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string d =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/tq780-fuzz-" + std::to_string(::getpid());
    std::filesystem::create_directories(d);
    std::filesystem::current_path(d);
    return d;
  }();
  return dir;
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A file of the repository's data folder, put into the scratch folder once, for targets whose
// readers look for it in their working folder.
inline void CopyDataFile(const std::string& name) {
  static std::set<std::string> copied;
  if (!copied.insert(name).second) return;
  ScratchDir();
  WriteFile(name, ReadFile(std::string(TQ780_DATA_DIR) + "/" + name));
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A property the target checks did not hold: abort, so libFuzzer keeps the input.
[[noreturn]] inline void Broken(const char* what) {
  std::fprintf(stderr, "fuzz property broken: %s\n", what);
  std::abort();
}

#define FUZZ_CHECK(cond)                       \
  do {                                         \
    if (!(cond)) ::tq780::fuzz::Broken(#cond); \
  } while (0)

}  // namespace tq780::fuzz
