#include "protocol/saved_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace tq780 {
namespace {

std::string Reason(int error) { return std::strerror(error); }

// Folder and name of `path`: "a/b.json" gives "a" and "b.json", "b.json" gives "." and it.
void Split(const std::string& path, std::string* dir, std::string* name) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *dir = ".";
    *name = path;
  } else {
    *dir = slash == 0 ? "/" : path.substr(0, slash);
    *name = path.substr(slash + 1);
  }
}

bool AllDigits(std::string_view s) {
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

bool Alphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The process id of a temporary file's name NAME.tmpPID, NAME.tmpPID-N (older saves) or
// NAME.tmpPID.XXXXXX (mkstemp's six letters), or 0.
long PidOfTempName(std::string_view entry, std::string_view name) {
  const std::string_view mark = ".tmp";
  if (entry.size() <= name.size() + mark.size() || entry.substr(0, name.size()) != name ||
      entry.substr(name.size(), mark.size()) != mark)
    return 0;
  std::string_view rest = entry.substr(name.size() + mark.size());
  long pid = 0;
  std::size_t i = 0;
  for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && i < 10; ++i)
    pid = pid * 10 + (rest[i] - '0');
  if (i == 0) return 0;
  if (i < rest.size()) {
    const std::string_view tail = rest.substr(i + 1);
    if (rest[i] == '-') return AllDigits(tail) ? pid : 0;
    if (rest[i] != '.' || tail.size() != 6) return 0;
    for (const char c : tail)
      if (!Alphanumeric(c)) return 0;
  }
  return pid;
}

bool Runs(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// The process's umask, for the mode of a new file: read from /proc, since setting it to
// learn it would change it for the other threads meanwhile.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "Umask:") {
      unsigned mask = 0;
      if (status >> std::oct >> mask) return static_cast<mode_t>(mask & 0777);
      break;
    }
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// The process's stop policy, when the program has one (protocol/stop_signals.h). Weak, so that
// the code of a save in a library carries no copy of it: there the program's is used, and a
// host without it has none.
extern "C" int tq780_save_begins(const char*) __attribute__((weak, visibility("default")));
extern "C" void tq780_save_ends() __attribute__((weak, visibility("default")));

// While it lives, a signal that ends the program removes the temporary file first. Signals
// the program handles itself are left to it: it ends later, after the save.
class SaveGuard {
 public:
  explicit SaveGuard(const std::string& temp)
      : taken_(tq780_save_begins && tq780_save_ends && tq780_save_begins(temp.c_str()) != 0) {}
  ~SaveGuard() {
    if (taken_) tq780_save_ends();
  }
  SaveGuard(const SaveGuard&) = delete;
  SaveGuard& operator=(const SaveGuard&) = delete;

 private:
  bool taken_;
};

// Why the file at `path`, as it stands (`old`), must not be replaced, or "".
std::string Refusal(const std::string& path, const struct stat& old) {
  if (!S_ISREG(old.st_mode)) return "";  // the rename decides
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(old.st_mode & 07777));
  if ((old.st_mode & 0222) == 0)
    return std::string("it is read-only (mode ") + mode + "); it was not replaced";
  // Writable by someone, not by whoever saves: replacing it would take it from its owner.
  if (::access(path.c_str(), W_OK) != 0)
    return Reason(errno) + " (mode " + mode + "); it was not replaced";
  return "";
}

// Gives the new file the old one's owner and mode, or a new file's mode. False, with
// `reason`, when the owner cannot be kept: the file would pass to whoever saves it.
bool TakeOver(int fd, const struct stat* old, std::string* reason) {
  if (!old) {
    if (::fchmod(fd, 0666 & ~CurrentUmask()) == 0) return true;
    *reason = Reason(errno);
    return false;
  }
  if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
      ::fchown(fd, old->st_uid, old->st_gid) != 0) {
    if (old->st_uid != ::geteuid()) {
      *reason = "it belongs to user " + std::to_string(old->st_uid) +
                ", and a save would make it yours; it was not replaced";
      return false;
    }
    // Only its group cannot be kept (not one of the saver's): the owner's file stays the
    // owner's.
  }
  // After the owner: changing it clears the set-id bits.
  if (::fchmod(fd, old->st_mode & 07777) != 0) {
    *reason = Reason(errno);
    return false;
  }
  return true;
}

bool WriteAll(int fd, std::string_view data, int* error) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool ReplaceFile(const std::string& path, std::string_view data, std::string* reason, bool sync) {
  std::string why;
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (exists) why = Refusal(path, old);
  std::string temp = path + ".tmp" + std::to_string(::getpid()) + ".XXXXXX";
  int fd = -1;
  if (why.empty()) {
    fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) why = Reason(errno);
  }
  if (fd < 0) {
    if (reason) *reason = why;
    return false;
  }
  const SaveGuard guard(temp);
  int error = 0;
  bool ok = TakeOver(fd, exists ? &old : nullptr, &why) && WriteAll(fd, data, &error);
  if (ok && sync && ::fsync(fd) != 0) {
    error = errno;
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    error = errno;
    ok = false;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    error = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    if (reason) *reason = why.empty() ? Reason(error) : why;
  }
  return ok;
}

int RemoveStaleTempFiles(const std::string& path) {
  std::string dir, name;
  Split(path, &dir, &name);
  if (name.empty()) return 0;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  int removed = 0;
  while (const dirent* e = ::readdir(d)) {
    const long pid = PidOfTempName(e->d_name, name);
    if (pid <= 0 || Runs(pid)) continue;
    const std::string stale = dir + "/" + e->d_name;
    struct stat st {};
    // Only a file of this user's: a folder or a link of that name is not a save of ours,
    // and another user's file is theirs to clear.
    if (::lstat(stale.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::unlink(stale.c_str()) == 0)
      ++removed;
  }
  ::closedir(d);
  return removed;
}

}  // namespace tq780
