#include "cli/listen.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>

#include "cli/early_end.h"
#include "keyboard/set2_from_set1.h"
#include "protocol/stop_signals.h"

namespace tq780::cli {

long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const char* EndName(End end) {
  static const char* const kNames[] = {"every key seen", "timeout", "end of input", "signal",
                                       "port lost"};
  return kNames[static_cast<int>(end)];
}

std::string EndReason(End end) {
  switch (end) {
    case End::kTimeout:
      return "; the time ran out";
    case End::kInput:
      return "; the input ended";
    case End::kSignal:
      return "; stopped by " + StopName();
    case End::kPortLost:
      return "; the keyboard's port was lost";
    case End::kAllSeen:
      break;
  }
  return "";
}

namespace {

// A stop signal held back while the wait also saw the end of the input is let in, so that
// the signal, not the input, gives the status.
bool StopPending(const sigset_t* mask) {
  sigset_t pending;
  sigpending(&pending);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    if (sigismember(&pending, sig) && !sigismember(mask, sig)) {
      const timespec now{};
      ::ppoll(nullptr, 0, &now, mask);
      return StopSignal() != 0;
    }
  }
  return false;
}

}  // namespace

End Listen(Listener& v, KeyPresses& presses, double timeoutSeconds, const sigset_t* mask) {
  // -1: no end but the keys and the operator.
  const long endAt = timeoutSeconds > 0 ? NowMs() + std::lround(timeoutSeconds * 1000) : -1;
  bool input = true;  // standard input is watched for its end
  for (;;) {
    if (v.done()) return End::kAllSeen;
    if (StopSignal() != 0) return End::kSignal;
    const long now = NowMs();
    if (endAt >= 0 && now >= endAt) return End::kTimeout;
    long wake = v.deadline().value_or(-1);
    if (endAt >= 0) wake = wake >= 0 ? std::min(wake, endAt) : endAt;
    timespec wait{};
    if (wake >= 0) {
      const long ms = std::max(0L, wake - now);
      wait = {ms / 1000, (ms % 1000) * 1000000};
    }
    pollfd fds[2] = {{presses.fd(), POLLIN, 0}, {input ? STDIN_FILENO : -1, POLLIN, 0}};
    const int n = ::ppoll(fds, 2, wake >= 0 ? &wait : nullptr, mask);
    if (n < 0) {
      if (errno == EINTR) continue;
      return End::kInput;
    }
    if (fds[1].revents & POLLNVAL) {
      input = false;
    } else if (fds[1].revents & (POLLIN | POLLHUP)) {
      char buffer[256];
      const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
        return StopPending(mask) ? End::kSignal : End::kInput;
    }
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return End::kPortLost;
    if (fds[0].revents & POLLIN) {
      const KeyPresses::Arrival arrival = presses.Read();
      const long at = NowMs();
      // Compared in set 2, as layouts hold codes and as the keyboard sent them.
      v.Bytes(arrival.set1 ? keyboard::Set2FromSet1(arrival.bytes) : arrival.bytes, at);
      if (arrival.pressEnded) v.PressEnded();
    } else {
      v.Quiet(NowMs());
    }
  }
}

}  // namespace tq780::cli
