#include "device/keyboard_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "device/trusted_folder.h"

namespace tq780 {
namespace {

constexpr std::chrono::milliseconds kRetryEvery{20};

std::string Folder(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Who holds the lock, as its holder wrote it: "tq780 (process 1234)". Any member can write
// the file, so only a plain program name and a process number are believed.
std::string Holder(int fd) {
  char text[256] = {};
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return "another program";
  std::string line(text, static_cast<std::size_t>(n));
  if (const auto end = line.find('\n'); end != std::string::npos) line.resize(end);
  const auto blank = line.rfind(' ');
  if (blank == std::string::npos || blank == 0 || blank > 32) return "another program";
  const std::string name = line.substr(0, blank), pid = line.substr(blank + 1);
  const auto plain = [](char ch, bool digitsOnly) {
    const auto b = static_cast<unsigned char>(ch);
    return std::isdigit(b) ||
           (!digitsOnly && (std::isalpha(b) || ch == '-' || ch == '_' || ch == '.' || ch == '+'));
  };
  const bool good =
      !pid.empty() && pid.size() <= 10 &&
      std::all_of(name.begin(), name.end(), [&](char c) { return plain(c, false); }) &&
      std::all_of(pid.begin(), pid.end(), [&](char c) { return plain(c, true); });
  if (!good) return "another program";
  return name + " (process " + pid + ")";
}

// What stands at a lock's name when it is not a plain file, for the message that names it.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a plain file";
}

void WriteHolder(int fd) {
  const std::string line =
      std::string(program_invocation_short_name) + " " + std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) != 0) return;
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
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // The folder is checked on its descriptor and the file made inside it, so that a folder
    // swapped between the two cannot lead the file elsewhere. Only those who may write the
    // file may hold the lock: 0660, for the group in /run/tq780. O_NONBLOCK: a FIFO at the
    // name must not hang the open.
    bool refused = false;
    int dir = -1;
    int fd = OpenInTrustedFolder(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NONBLOCK, 0660,
                                 &refused, &dir);
    if (fd >= 0) {
      // In a folder shared by a group (/run/tq780 is setgid), past the umask, so that the
      // next member who takes the lock can write its name into the file.
      struct stat where {};
      if (fstat(dir, &where) == 0 && (where.st_mode & S_ISGID)) fchmod(fd, 0660);
    } else if (errno == EEXIST) {
      // Opened without O_CREAT, so a sticky shared folder lets us use another member's file.
      fd = OpenInTrustedFolder(path.c_str(), O_RDWR | O_NONBLOCK, 0, &refused, &dir);
    }
    if (refused) {
      *error =
          "cannot use the lock folder " + folder + ": it is not a folder of this user's or root's";
      return false;
    }
    if (fd < 0) {
      const int err = errno;
      if (dir >= 0) close(dir);
      *error = "cannot use the lock file " + path + ": " +
               (err == ELOOP    ? std::string("it is a link; remove it")
                : err == EISDIR ? std::string("it is a folder; remove it")
                                : std::string(std::strerror(err)));
      return false;
    }
    struct stat st {
    }, where{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      *error = "cannot use the lock file " + path + ": it is " + KindOf(st.st_mode) + "; remove it";
      close(fd);
      close(dir);
      return false;
    }
    // In a folder everyone may write to (/tmp), a lock file another user made first would let
    // them hold it for as long as they like.
    if (fstat(dir, &where) == 0 && (where.st_mode & S_IWOTH) && st.st_uid != geteuid() &&
        st.st_uid != 0) {
      *error = "cannot use the lock file " + path +
               ": another user made it in a folder everyone may write to";
      close(fd);
      close(dir);
      return false;
    }
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      const bool busy = err == EWOULDBLOCK || err == EINTR;
      if (busy && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kRetryEvery);
        continue;
      }
      *error = busy ? what + " is in use by " + Holder(fd)
                    : "cannot lock " + path + ": " + std::strerror(err);
      close(fd);
      close(dir);
      return false;
    }
    // A file removed or replaced while we waited is no longer the one the others lock: the
    // lock is taken again on what the name holds now.
    struct stat now {};
    const std::string name = path.substr(path.rfind('/') + 1);
    const bool same = fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                      now.st_dev == st.st_dev && now.st_ino == st.st_ino;
    close(dir);
    if (!same) {
      close(fd);
      continue;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    WriteHolder(fd);
    fd_ = fd;
    return true;
  }
}

void KeyboardLock::Release() {
  if (fd_ < 0) return;
  // The holder line goes first, so that nobody is named who no longer holds the lock.
  if (ftruncate(fd_, 0) != 0) {
    // the line stays; the next holder writes its own over it
  }
  close(fd_);  // closing drops the flock
  fd_ = -1;
}

std::chrono::milliseconds KeyboardLockWait() {
  const char* text = std::getenv("TQ780_LOCK_WAIT_MS");
  if (!text || !*text) return kKeyboardLockWait;
  char* end = nullptr;
  errno = 0;
  const long long ms = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0' || ms < 0) return kKeyboardLockWait;
  return std::chrono::milliseconds(ms);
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
