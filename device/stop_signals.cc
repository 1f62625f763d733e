#include "device/stop_signals.h"

#include <signal.h>

namespace tq780 {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2};

volatile sig_atomic_t gSignal = 0;
bool gCaught = false;

void OnStopSignal(int sig) {
  if (gSignal == 0) gSignal = sig;
}

}  // namespace

void CatchStopSignals() {
  if (gCaught) return;
  gCaught = true;
  for (const int sig : kStopSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) continue;
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    // Reads and writes go on; the waits of the link (ppoll) return early and look again.
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
  }
}

bool StopSignalsCaught() { return gCaught; }

int StopSignal() { return gSignal; }

bool IsStopSignal(int sig) {
  for (const int s : kStopSignals) {
    if (s == sig) return true;
  }
  return false;
}

}  // namespace tq780
