#include "device/root_trust.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace tq780 {

bool OwnedByRootAllTheWay(const std::string& path, std::string* resolved, std::string* why) {
  char real[PATH_MAX];
  if (!realpath(path.c_str(), real)) {
    *why = path + ": " + std::strerror(errno);
    return false;
  }
  // Checked from the root down: a folder another user may change could be made to hold
  // anything below it, whatever the folders below look like now.
  const std::string full = real;
  for (std::size_t end = 0;;) {
    const std::string step = end == 0 ? "/" : full.substr(0, end);
    struct stat st {};
    if (lstat(step.c_str(), &st) != 0) {
      *why = step + ": " + std::strerror(errno);
      return false;
    }
    if (st.st_uid != 0 || ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX))) {
      *why = step + " is not root's alone";
      return false;
    }
    if (end == full.size()) break;
    end = full.find('/', end + 1);
    if (end == std::string::npos) end = full.size();
  }
  *resolved = full;
  return true;
}

}  // namespace tq780
