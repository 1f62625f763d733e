/*
 * Builds the ordered list of folders to search for data files and finds a name in it. The working
 * folder comes first, then the user's data folder, then one located relative to the running
 * executable; a source that is unset or fails is left out. FindDataFile takes the first folder
 * that has the name, so the order of the list decides which copy wins.
 */
#include "keyboard/data_files.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef TQ780_DATA_FROM_BIN
#define TQ780_DATA_FROM_BIN "../share/tq780"
#endif

namespace tq780::keyboard {
namespace {

std::string Join(const std::string& dir, const std::string& name) {
  return dir.empty() || dir == "." ? name : dir + "/" + name;
}

std::string InstalledDataFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return "";
  // For an executable in /usr/bin the default gives /usr/share/tq780; the ".." is resolved on the
  // text alone.
  return (exe.parent_path() / TQ780_DATA_FROM_BIN).lexically_normal().string();
}

}  // namespace

std::vector<std::string> DataFoldersFor(const char* xdgDataHome, const char* home,
                                        const std::string& installed) {
  std::vector<std::string> folders{"."};
  // Relative XDG paths are invalid and ignored, as the base directory rules say.
  if (xdgDataHome && xdgDataHome[0] == '/') {
    folders.push_back(std::string(xdgDataHome) + "/tq780");
  } else if (home && *home) {
    folders.push_back(std::string(home) + "/.local/share/tq780");
  }
  if (!installed.empty()) folders.push_back(installed);
  return folders;
}

std::vector<std::string> DataFoldersFromEnvironment() {
  return DataFoldersFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), InstalledDataFolder());
}

std::string FindDataFile(const std::vector<std::string>& folders, const std::string& name) {
  for (const std::string& dir : folders) {
    const std::string path = Join(dir, name);
    // symlink_status does not follow links, so a dangling link counts as found too.
    std::error_code ec;
    // Anything of that name counts, so a folder in its place is reported, not skipped.
    if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found &&
        !ec) {
      return path;
    }
  }
  // With no match the caller still gets a path it can name, in the first folder.
  return Join(folders.empty() ? "." : folders.front(), name);
}

std::string DescribeDataFolders(const std::vector<std::string>& folders) {
  std::string text;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    // Three folders read "a, b or c", two read "a or b".
    if (i > 0) text += i + 1 == folders.size() ? " or " : ", ";
    text += folders[i] == "." ? "the working folder" : folders[i];
  }
  return text;
}

}  // namespace tq780::keyboard
