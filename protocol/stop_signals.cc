#include "protocol/stop_signals.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace tq780 {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2};
// The other signals that end a program. A fault goes on to the handler before ours (a
// sanitizer's report) after the clean-up.
constexpr int kEndingSignals[] = {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

volatile sig_atomic_t gSignal = 0;
bool gCaught = false;
bool gInstalled = false;
struct sigaction gPrevious[NSIG];

// Plain static storage and lock-free atomics: the handler reads them, and may not allocate.
constexpr int kHookSlots = 8;
std::atomic<CleanUpHook> gHooks[kHookSlots];
char gTemp[PATH_MAX + 32];
std::atomic<int> gSaving{0};  // 0 none, 1 being named, 2 named in gTemp

bool IsFault(int sig) {
  return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGABRT;
}

void OnStopSignal(int sig) {
  if (gSignal == 0) gSignal = sig;
}

void RunCleanUp() {
  for (int i = kHookSlots - 1; i >= 0; --i) {
    if (const CleanUpHook hook = gHooks[i].exchange(nullptr)) hook();
  }
  int named = 2;
  if (gSaving.compare_exchange_strong(named, 0)) unlink(gTemp);
}

void OnEndingSignal(int sig) {
  const int saved = errno;
  RunCleanUp();
  if (IsFault(sig) && gPrevious[sig].sa_handler != SIG_DFL) {
    // A real fault happens again on return and reaches the handler before ours.
    sigaction(sig, &gPrevious[sig], nullptr);
    errno = saved;
    return;
  }
  // The signal is blocked in here: once the handler returns it ends the program as it would
  // have, so that a shell sees 128 + sig.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
  errno = saved;
}

void InstallEnding(int sig) {
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  struct sigaction sa {};
  sa.sa_handler = OnEndingSignal;
  sigemptyset(&sa.sa_mask);
  // Every ending signal waits while the hooks run, so that none runs them twice.
  for (const int s : kStopSignals) sigaddset(&sa.sa_mask, s);
  for (const int s : kEndingSignals) sigaddset(&sa.sa_mask, s);
  sigaction(sig, &sa, &gPrevious[sig]);
}

}  // namespace

void InstallStopPolicy() {
  if (gInstalled) return;
  gInstalled = true;
  for (const int sig : kStopSignals) {
    if (!gCaught) InstallEnding(sig);
  }
  for (const int sig : kEndingSignals) InstallEnding(sig);
}

bool AddCleanUpHook(CleanUpHook hook) {
  for (auto& slot : gHooks) {
    CleanUpHook empty = nullptr;
    if (slot.compare_exchange_strong(empty, hook)) return true;
  }
  return false;
}

void RemoveCleanUpHook(CleanUpHook hook) {
  for (auto& slot : gHooks) {
    CleanUpHook mine = hook;
    slot.compare_exchange_strong(mine, nullptr);
  }
}

void CatchStopSignals() {
  if (gCaught) return;
  gCaught = true;
  for (const int sig : kStopSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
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

extern "C" int tq780_save_begins(const char* tempPath) {
  const std::size_t n = std::strlen(tempPath);
  int none = 0;
  if (n >= sizeof tq780::gTemp || !tq780::gSaving.compare_exchange_strong(none, 1)) return 0;
  std::memcpy(tq780::gTemp, tempPath, n + 1);
  tq780::gSaving = 2;
  return 1;
}

extern "C" void tq780_save_ends() { tq780::gSaving = 0; }
