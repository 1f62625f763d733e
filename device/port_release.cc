#include "device/port_release.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "device/stop_signals.h"

namespace tq780 {
namespace {

// Plain static buffers: the signal handler may not allocate.
char gControl[4096];
char gDriver[64];
volatile sig_atomic_t gBorrowed = 0;

// Every signal whose default action ends the program.
constexpr int kSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                            SIGQUIT, SIGSEGV, SIGBUS, SIGFPE,  SIGILL,  SIGABRT};
struct sigaction gPrevious[sizeof kSignals / sizeof kSignals[0]];
bool gInstalled = false;

void OnSignal(int sig) {
  GiveBackBorrowedPort();
  // Hand the signal on to whoever handled it before (the terminal layer restores the
  // terminal there), or to the default action.
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    if (kSignals[i] == sig) sigaction(sig, &gPrevious[i], nullptr);
  }
  raise(sig);
}

void Install() {
  if (gInstalled) return;
  gInstalled = true;
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    // A program that catches the stop signals ends its transfer and gives the port back
    // itself; a signal ignored since the start (nohup, a background job) must stay ignored.
    if (StopSignalsCaught() && IsStopSignal(kSignals[i])) continue;
    if (sigaction(kSignals[i], nullptr, &gPrevious[i]) == 0 && gPrevious[i].sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(kSignals[i], &sa, &gPrevious[i]);
  }
  std::atexit(GiveBackBorrowedPort);
}

}  // namespace

void RememberBorrowedPort(const std::string& driverControl, const std::string& driver) {
  Install();
  gBorrowed = 0;
  std::strncpy(gControl, driverControl.c_str(), sizeof gControl - 1);
  std::strncpy(gDriver, driver.c_str(), sizeof gDriver - 1);
  gBorrowed = 1;
}

void ForgetBorrowedPort() { gBorrowed = 0; }

void GiveBackBorrowedPort() {
  if (!gBorrowed) return;
  gBorrowed = 0;
  const int fd = open(gControl, O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  const ssize_t n = write(fd, gDriver, strlen(gDriver));
  (void)n;
  close(fd);
}

}  // namespace tq780
