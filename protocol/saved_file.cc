#include "protocol/saved_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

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

// The process id of a temporary file's name NAME.tmpPID or NAME.tmpPID-N, or 0.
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
  if (i < rest.size()) {  // an attempt number of older saves: -N
    if (rest[i] != '-' || i + 1 == rest.size()) return 0;
    for (std::size_t j = i + 1; j < rest.size(); ++j)
      if (rest[j] < '0' || rest[j] > '9') return 0;
  }
  return pid;
}

bool Runs(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

}  // namespace

FileRead ReadRegularFile(const std::string& path, std::size_t limit) {
  FileRead r;
  // Opened without waiting, so that a FIFO cannot hold the open, then looked at.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    r.result = errno == ENOENT ? FileRead::kMissing : FileRead::kFailed;
    r.reason = Reason(errno);
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    r.result = FileRead::kFailed;
    r.reason = Reason(errno);
  } else if (!S_ISREG(st.st_mode)) {
    r.result = FileRead::kNotRegular;
    r.reason = "not a regular file";
  } else if (static_cast<unsigned long long>(st.st_size) > limit) {
    r.result = FileRead::kTooLarge;
    r.reason = "larger than " + std::to_string(limit) + " bytes";
  }
  if (r.result != FileRead::kOk) {
    ::close(fd);
    return r;
  }
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.result = FileRead::kFailed;
      r.reason = Reason(errno);
      break;
    }
    if (n == 0) break;
    r.text.append(buf, static_cast<std::size_t>(n));
    if (r.text.size() > limit) {  // grown since it was looked at
      r.result = FileRead::kTooLarge;
      r.reason = "larger than " + std::to_string(limit) + " bytes";
      break;
    }
  }
  ::close(fd);
  if (r.result != FileRead::kOk) r.text.clear();
  return r;
}

std::string TempFileFor(const std::string& path) {
  return path + ".tmp" + std::to_string(::getpid());
}

bool ReplaceFile(const std::string& path, std::string_view data, std::string* reason, bool sync) {
  const std::string temp = TempFileFor(path);
  // The name is this process's own: whatever stands there is left from an earlier save of
  // ours. A new file only, so the data never goes through a link someone put there.
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
  int fd = ::open(temp.c_str(), kFlags, 0666);
  if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0)
    fd = ::open(temp.c_str(), kFlags, 0666);
  if (fd < 0) {
    if (reason) *reason = Reason(errno);
    return false;
  }
  int error = 0;
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (error == 0 && sync && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    if (reason) *reason = Reason(error);
    return false;
  }
  return true;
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
    // Only a file: a folder or a link of that name is not a save of ours.
    if (::lstat(stale.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(stale.c_str()) == 0)
      ++removed;
  }
  ::closedir(d);
  return removed;
}

}  // namespace tq780
