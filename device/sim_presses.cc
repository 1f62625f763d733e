/*
 * Carries key presses between two processes through a Unix datagram socket beside the state file.
 * The listening side binds the socket and gets an object that owns the descriptor and the path;
 * destroying it removes the path and closes the descriptor. The sending side opens a socket of its
 * own for one datagram and closes it again. Both build the path with PressSocketPath, so they meet
 * at the same place, and both refuse a file there that is not a socket of the same user.
 */
#include "device/sim_presses.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tq780::sim {
namespace {

bool SocketAddress(const std::string& path, sockaddr_un* addr, std::string* error) {
  *addr = {};
  addr->sun_family = AF_UNIX;
  // The terminator has to fit too, hence >=: where sun_path has 108 bytes, as on Linux, a path of
  // 107 characters passes and one of 108 is refused.
  if (path.size() >= sizeof addr->sun_path) {
    *error = path + ": the path is too long for a socket";
    return false;
  }
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Only a socket of our own is ever used or removed: the folder may be shared.
bool OurSocket(const struct stat& st) { return S_ISSOCK(st.st_mode) && st.st_uid == ::getuid(); }

class PressSocket : public KeyPresses {
 public:
  PressSocket(int fd, std::string path, ino_t inode)
      : fd_(fd), path_(std::move(path)), inode_(inode) {}
  ~PressSocket() override {
    struct stat st {};
    // The path is removed only while it still leads to the inode bound here, so that a socket
    // another holder has since put there stays.
    if (::lstat(path_.c_str(), &st) == 0 && st.st_ino == inode_ && OurSocket(st))
      ::unlink(path_.c_str());
    ::close(fd_);
  }
  int fd() const override { return fd_; }

  // Takes at most one press a call and does not wait: an Arrival left at its defaults means that
  // none could be read. An empty datagram, from a key without codes, is a press too: no bytes, but
  // pressEnded is true. Datagrams from other users are dropped and the loop reads on.
  Arrival Read() override {
    Arrival arrival;
    std::uint8_t data[512];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    for (;;) {
      iovec iov{data, sizeof data};
      // Built anew each round, because recvmsg overwrites the control length with what it
      // received.
      msghdr msg{};
      msg.msg_iov = &iov;
      msg.msg_iovlen = 1;
      msg.msg_control = control;
      msg.msg_controllen = sizeof control;
      const ssize_t n = ::recvmsg(fd_, &msg, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return arrival;
      if (FromOwner(msg)) {
        arrival.bytes.assign(data, data + n);
        arrival.pressEnded = true;
        return arrival;
      }
    }
  }

 private:
  // The socket's mode keeps other users out; the sender's credentials say so again.
  static bool FromOwner(msghdr& msg) {
    // The kernel attaches the credentials because ListenForPresses sets SO_PASSCRED. Without that
    // option no message would carry them, and each press would be dropped here.
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
        ucred cred;
        std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
        return cred.uid == ::getuid();
      }
    }
    return false;
  }

  int fd_;
  std::string path_;
  ino_t inode_;
};

}  // namespace

std::string PressSocketPath(const std::string& statePath) { return statePath + ".keys"; }

std::unique_ptr<KeyPresses> ListenForPresses(const std::string& statePath, std::string* error) {
  if (statePath.empty()) {
    *error =
        "the simulated keyboard keeps no state file (TQ780_SIM_STATE is empty), so no key of it "
        "can be pressed";
    return nullptr;
  }
  const std::string path = PressSocketPath(statePath);
  sockaddr_un addr;
  if (!SocketAddress(path, &addr, error)) return nullptr;
  struct stat st {};
  // lstat does not follow a symbolic link, so a link at this place counts as something else and is
  // refused, wherever it leads.
  if (::lstat(path.c_str(), &st) == 0) {
    if (!OurSocket(st)) {
      *error = path + ": something else is in the place of the keyboard's key socket";
      return nullptr;
    }
    ::unlink(path.c_str());  // left by a holder that was killed
  }
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::string("cannot make a socket: ") + std::strerror(errno);
    return nullptr;
  }
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
  // Made with no access for anyone else: no moment in which another user could write to it.
  const mode_t old = ::umask(077);
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  const int bindErrno = errno;
  ::umask(old);
  if (bound != 0 || ::lstat(path.c_str(), &st) != 0) {
    *error = path + ": " + std::strerror(bindErrno);
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PressSocket>(fd, path, st.st_ino);
}

PressSent SendPress(const std::string& statePath, const std::vector<std::uint8_t>& codes,
                    std::string* error) {
  const std::string path = PressSocketPath(statePath);
  sockaddr_un addr;
  if (!SocketAddress(path, &addr, error)) return PressSent::kError;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return PressSent::kNobodyListens;
  if (!OurSocket(st)) {
    *error = path + ": not a socket of this user's; nothing sent";
    return PressSent::kError;
  }
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::string("cannot make a socket: ") + std::strerror(errno);
    return PressSent::kError;
  }
  ssize_t n;
  // A signal that interrupts the send before anything went out only makes it start again.
  do {
    n = ::sendto(fd, codes.data(), codes.size(), 0, reinterpret_cast<const sockaddr*>(&addr),
                 sizeof addr);
  } while (n < 0 && errno == EINTR);
  // Kept before close, which may change errno.
  const int sendErrno = errno;
  ::close(fd);
  // An empty press counts as sent as well: sendto returns 0, which equals the size of the empty
  // list.
  if (n == static_cast<ssize_t>(codes.size())) return PressSent::kSent;
  // A socket nobody reads any more: its holder was killed.
  if (n < 0 && (sendErrno == ECONNREFUSED || sendErrno == ENOENT)) return PressSent::kNobodyListens;
  *error = path + ": " + std::strerror(sendErrno);
  return PressSent::kError;
}

}  // namespace tq780::sim
