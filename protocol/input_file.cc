/*
 * Reads a file whole once it has proved to be a regular file within a size limit. Nothing here
 * throws on a refusal: Refused and FromErrno put the result and reason into a FileRead without
 * text. ReadRegularFile checks the path, opens it, checks the descriptor, then reads blocks up to
 * end of file.
 */
#include "protocol/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tq780 {
namespace {

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

FileRead Refused(FileRead::Result result, std::string reason) {
  FileRead r;
  r.result = result;
  r.reason = std::move(reason);
  return r;
}

// Only ENOENT counts as missing; a path that runs through a plain file (ENOTDIR) is a failure.
FileRead FromErrno(int error) {
  return Refused(error == ENOENT ? FileRead::kMissing : FileRead::kFailed, std::strerror(error));
}

}  // namespace

// Takes the largest unit that divides the limit evenly: 2048 gives "2 KiB", 2049 stays in bytes.
std::string TooLargeReason(std::size_t limit) {
  if (limit >= (std::size_t{1} << 20) && limit % (std::size_t{1} << 20) == 0)
    return "larger than " + std::to_string(limit >> 20) + " MiB";
  if (limit >= 1024 && limit % 1024 == 0)
    return "larger than " + std::to_string(limit >> 10) + " KiB";
  return "larger than " + std::to_string(limit) + " bytes";
}

FileRead ReadRegularFile(const std::string& path, std::size_t limit) {
  // Looked at before it is opened, so that a device is never opened at all; then opened
  // without waiting (a FIFO swapped in meanwhile cannot hold the open) and looked at again.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FromErrno(errno);
  if (!S_ISREG(st.st_mode))
    return Refused(FileRead::kNotRegular, "not a regular file (" + KindOf(st.st_mode) + ")");
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  FileRead r;
  // Asks the descriptor, since the path may name another file by now.
  if (::fstat(fd, &st) != 0) {
    r = FromErrno(errno);
  } else if (!S_ISREG(st.st_mode)) {
    r = Refused(FileRead::kNotRegular, "not a regular file (" + KindOf(st.st_mode) + ")");
  } else if (static_cast<unsigned long long>(st.st_size) > limit) {
    r = Refused(FileRead::kTooLarge, TooLargeReason(limit));
  }
  if (r.result != FileRead::kOk) {
    ::close(fd);
    return r;
  }
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal came before any data; nothing is lost by reading again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Replacing r also drops the text gathered so far, so no partial file is returned.
      r = FromErrno(errno);
      break;
    }
    if (n == 0) break;
    r.text.append(buf, static_cast<std::size_t>(n));
    if (r.text.size() > limit) {  // grown since it was looked at
      r = Refused(FileRead::kTooLarge, TooLargeReason(limit));
      break;
    }
  }
  ::close(fd);
  return r;
}

}  // namespace tq780
