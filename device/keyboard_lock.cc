#include "device/keyboard_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace tq780 {
namespace {

constexpr std::chrono::milliseconds kRetryEvery{20};

std::string Folder(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Who holds the lock, as its holder wrote it: "tq780 (process 1234)".
std::string Holder(int fd) {
  char text[256] = {};
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return "another program";
  std::string line(text, static_cast<std::size_t>(n));
  if (const auto end = line.find('\n'); end != std::string::npos) line.resize(end);
  const auto blank = line.rfind(' ');
  if (blank == std::string::npos || blank == 0) return "another program";
  return line.substr(0, blank) + " (process " + line.substr(blank + 1) + ")";
}

void WriteHolder(int fd) {
  const std::string line =
      std::string(program_invocation_short_name) + " " + std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) != 0) return;  // opened read-only: the lock still holds
  const ssize_t n = pwrite(fd, line.data(), line.size(), 0);
  (void)n;
}

std::string Sanitized(const std::string& name) {
  std::string out = name;
  for (char& ch : out) {
    if (ch == '/' || ch == '\0') ch = '_';
  }
  return out;
}

}  // namespace

KeyboardLock& KeyboardLock::operator=(KeyboardLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool KeyboardLock::Acquire(const std::string& path, const std::string& what, std::string* error,
                           std::chrono::milliseconds wait) {
  Release();
  const std::string folder = Folder(path);
  mkdir(folder.c_str(), 0700);  // an existing folder is fine; it is looked at next
  // A folder another user made (a predictable /tmp/tq780-UID made first by someone else) would
  // let them take or break the lock: only ours or root's, and no folder others may write to
  // without the sticky bit.
  struct stat where {};
  if (lstat(folder.c_str(), &where) != 0 || !S_ISDIR(where.st_mode) ||
      (where.st_uid != geteuid() && where.st_uid != 0) ||
      ((where.st_mode & S_IWOTH) && !(where.st_mode & S_ISVTX))) {
    *error =
        "cannot use the lock folder " + folder + ": it is not a folder of this user's or root's";
    return false;
  }
  // Group-writable, so that in /run/tq780 every member of the group can note itself as holder.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0664);
  if (fd >= 0) {
    // In a folder shared by a group (/run/tq780 is setgid), past the umask, so that the next
    // member who takes the lock can write its name into the file.
    struct stat folder {};
    if (stat(Folder(path).c_str(), &folder) == 0 && (folder.st_mode & S_ISGID)) fchmod(fd, 0664);
  } else if (errno == EEXIST) {
    // Opened without O_CREAT, so a sticky shared folder lets us use another user's file.
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  }
  // A lock file made by another user: taking the lock needs only reading.
  if (fd < 0 && errno == EACCES) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    *error = "cannot use the lock file " + path + ": " + std::strerror(errno);
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      *error = "cannot lock " + path + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      *error = what + " is in use by " + Holder(fd);
      close(fd);
      return false;
    }
    std::this_thread::sleep_for(kRetryEvery);
  }
  WriteHolder(fd);
  fd_ = fd;
  return true;
}

void KeyboardLock::Release() {
  if (fd_ < 0) return;
  // The holder line goes first, so that nobody is named who no longer holds the lock.
  if (ftruncate(fd_, 0) != 0) {
    // opened read-only: there is no holder line of ours to take back
  }
  close(fd_);  // closing drops the flock
  fd_ = -1;
}

std::string RuntimeLockFolder() {
  struct stat st {};
  if (stat("/run/tq780", &st) == 0 && S_ISDIR(st.st_mode) && access("/run/tq780", W_OK) == 0) {
    return "/run/tq780";
  }
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    return std::string(runtime) + "/tq780";
  }
  return "/tmp/tq780-" + std::to_string(getuid());
}

std::string PortLockPath(const std::string& portName, const std::string& sysfs) {
  std::string name = "serio-" + Sanitized(portName);
  if (sysfs != "/sys" && sysfs != "/sys/") {
    // FNV-1a: the same name for the same root in every program of the suite.
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char ch : sysfs) {
      hash = (hash ^ ch) * 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    name += std::string("-") + hex;
  }
  return RuntimeLockFolder() + "/" + name + ".lock";
}

std::string StateLockPath(const std::string& statePath) { return statePath + ".lock"; }

}  // namespace tq780
