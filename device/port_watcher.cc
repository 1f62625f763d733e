#include "device/port_watcher.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace tq780 {
namespace {

// A keyboard answers a byte within 50 ms: a reply still due when the program died must not
// reach atkbd's identity command.
constexpr long kReplyDueNs = 50L * 1000 * 1000;

constexpr int kWatchFd = 3;

// The child: from the fork to _exit, only async-signal-safe calls.
[[noreturn]] void Watch(int readEnd, int writeEnd, const PortRelease& release) {
  close(writeEnd);
  setsid();  // a Ctrl+C or a hang-up of the program's terminal does not reach it
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGQUIT}) {
    sigaction(sig, &ignore, nullptr);
  }
  if (readEnd != kWatchFd) {
    if (dup2(readEnd, kWatchFd) < 0) _exit(1);
    close(readEnd);
  }
  // Standard input and output are the program's (a reader waiting for its end must see it);
  // standard error stays for the message of a port left without a driver.
  close(STDIN_FILENO);
  close(STDOUT_FILENO);
  if (syscall(SYS_close_range, kWatchFd + 1, ~0U, 0) != 0) {
    for (int fd = kWatchFd + 1; fd < 65536; ++fd) close(fd);
  }
  // Ready: the program goes on to borrow the port only once nothing of it is held here.
  if (send(kWatchFd, "r", 1, MSG_NOSIGNAL) != 1) _exit(1);
  char note = 0;
  ssize_t n;
  do {
    n = read(kWatchFd, &note, 1);
  } while (n < 0 && errno == EINTR);
  if (n == 1) _exit(0);  // given back by the program itself
  timespec wait{0, kReplyDueNs};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
  ReleaseAbandonedPort(release);
  _exit(0);
}

}  // namespace

bool PortWatcher::Start(const PortRelease& release) {
  Dismiss();
  // A socket pair rather than a pipe: telling a watcher that is gone already must not raise
  // SIGPIPE in the program.
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) Watch(ends[0], ends[1], release);
  close(ends[0]);
  if (pid < 0) {
    close(ends[1]);
    return false;
  }
  pid_ = pid;
  socket_ = ends[1];
  char ready = 0;
  ssize_t n;
  do {
    n = recv(socket_, &ready, 1, 0);
  } while (n < 0 && errno == EINTR);
  if (n != 1) {
    Dismiss();
    return false;
  }
  return true;
}

void PortWatcher::Dismiss() {
  if (pid_ <= 0) return;
  const ssize_t n = send(socket_, "q", 1, MSG_NOSIGNAL);
  (void)n;
  close(socket_);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  socket_ = -1;
}

}  // namespace tq780
