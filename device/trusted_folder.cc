#include "device/trusted_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq780 {

int OpenTrustedFolder(const char* folder, bool* refused) {
  if (refused) *refused = false;
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // A link where the folder should be is someone's choice of folder: refused as such.
    if (refused && errno == ELOOP) *refused = true;
    return -1;
  }
  // Checked on what was opened, not on the name: another user's folder (a /tmp/tq780-UID made
  // first by someone else) would let them take or break what is put there.
  struct stat st {};
  if (fstat(fd, &st) != 0 || (st.st_uid != geteuid() && st.st_uid != 0) ||
      ((st.st_mode & S_IWOTH) && !(st.st_mode & S_ISVTX))) {
    close(fd);
    if (refused) *refused = true;
    errno = EPERM;
    return -1;
  }
  return fd;
}

int OpenInTrustedFolder(const char* path, int flags, mode_t mode, bool* refused, int* folderFd) {
  if (refused) *refused = false;
  if (folderFd) *folderFd = -1;
  char folder[PATH_MAX];
  const char* slash = strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  if (!slash) {
    strcpy(folder, ".");
  } else if (slash == path) {
    strcpy(folder, "/");
  } else {
    const size_t n = static_cast<size_t>(slash - path);
    if (n >= sizeof folder) {
      errno = ENAMETOOLONG;
      return -1;
    }
    memcpy(folder, path, n);
    folder[n] = '\0';
  }
  if (*name == '\0') {
    errno = EISDIR;
    return -1;
  }
  const int dir = OpenTrustedFolder(folder, refused);
  if (dir < 0) return -1;
  const int fd = openat(dir, name, flags | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
  const int err = errno;
  if (folderFd && fd >= 0) {
    *folderFd = dir;
  } else {
    close(dir);
  }
  errno = err;
  return fd;
}

}  // namespace tq780
