#include "device/port_release.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "device/trusted_folder.h"

namespace tq780 {
namespace {

bool Copy(const std::string& from, char* to, std::size_t size) {
  if (from.size() >= size) return false;
  std::memcpy(to, from.c_str(), from.size() + 1);
  return true;
}

// The driver bound now, as the last part of the `driver` link ("" when none).
bool BoundDriver(const PortRelease& r, char* name, std::size_t size) {
  char target[4096];
  const ssize_t n = readlink(r.driverLink, target, sizeof target - 1);
  if (n <= 0) {
    name[0] = '\0';
    return false;
  }
  target[n] = '\0';
  const char* last = std::strrchr(target, '/');
  last = last ? last + 1 : target;
  std::strncpy(name, last, size - 1);
  name[size - 1] = '\0';
  return true;
}

void WriteText(int fd, const char* text) {
  const ssize_t n = write(fd, text, std::strlen(text));
  (void)n;
}

void WriteDriver(const PortRelease& r) {
  const int fd = open(r.control, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  WriteText(fd, r.driver);
  close(fd);
}

// Opened with the care of the keyboard lock itself: no link, a regular file.
int OpenLock(const char* path) {
  int fd = open(path, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
  if (fd < 0 && errno == EACCES) fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool PreparePortRelease(const std::string& control, const std::string& lock,
                        const std::string& mark, const std::string& driver,
                        const std::string& stranded, PortRelease* out) {
  std::string link = control;
  if (const auto slash = link.rfind('/'); slash != std::string::npos) link.resize(slash + 1);
  return Copy(control, out->control, sizeof out->control) &&
         Copy(link + "driver", out->driverLink, sizeof out->driverLink) &&
         Copy(lock, out->lock, sizeof out->lock) && Copy(mark, out->mark, sizeof out->mark) &&
         Copy(driver, out->driver, sizeof out->driver) &&
         Copy(stranded, out->stranded, sizeof out->stranded);
}

void ReleaseAbandonedPort(const PortRelease& r) {
  const int lock = OpenLock(r.lock);
  if (lock < 0) return;
  // Held: another program took the keyboard and gives the port back itself.
  if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    close(lock);
    return;
  }
  char bound[64];
  BoundDriver(r, bound, sizeof bound);
  // Given back already, or taken by another driver since: not ours to change.
  if (bound[0] == '\0' || std::strcmp(bound, "serio_raw") == 0) {
    // Once more when atkbd could not take it the first time (a stray byte met its probe).
    WriteDriver(r);
    if (!BoundDriver(r, bound, sizeof bound)) WriteDriver(r);
    if (!BoundDriver(r, bound, sizeof bound)) {
      if (r.mark[0]) {
        const int fd = OpenMark(r.mark);
        if (fd >= 0) {
          WriteText(fd, r.driver);
          close(fd);
        }
      }
      WriteText(STDERR_FILENO, r.stranded);
    }
  }
  // Nobody is named who no longer holds the lock.
  if (ftruncate(lock, 0) != 0) {
    // opened read-only: the holder line is another user's to clear
  }
  close(lock);
}

int OpenMark(const char* path) {
  int fd = OpenInTrustedFolder(path, O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK, 0660);
  if (fd < 0 && errno == EEXIST) fd = OpenInTrustedFolder(path, O_WRONLY | O_TRUNC | O_NONBLOCK, 0);
  return fd;
}

}  // namespace tq780
