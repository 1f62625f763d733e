#include "device/port_release.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "device/stop_signals.h"
#include "device/trusted_folder.h"
#include "protocol/saved_file.h"

namespace tq780 {
namespace {

// Plain static buffers: the signal handler may not allocate.
char gControl[4096];
char gDriverLink[4096];
char gMark[4096];
char gDriver[64];
char gStranded[8192];  // what to say when the port is left without a driver
volatile sig_atomic_t gBorrowed = 0;
volatile sig_atomic_t gDevice = -1;
volatile sig_atomic_t gReplyDue = 0;

// A keyboard answers within 50 ms.
constexpr long kReplyDueNs = 50L * 1000 * 1000;

bool DriverBound() {
  char target[256];
  return readlink(gDriverLink, target, sizeof target) > 0;
}

void WriteDriver() {
  const int fd = open(gControl, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  const ssize_t n = write(fd, gDriver, strlen(gDriver));
  (void)n;
  close(fd);
}

// Only async-signal-safe calls: this also runs in the signal handler.
void WaitOutReply() {
  const int fd = gDevice;
  if (fd < 0 || !gReplyDue) return;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long gone = (now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec);
    if (gone >= kReplyDueNs) return;
    pollfd p{fd, POLLIN, 0};
    const int n = poll(&p, 1, static_cast<int>((kReplyDueNs - gone) / 1000000L) + 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    char buf[64];
    if (read(fd, buf, sizeof buf) > 0) return;
  }
}

// Every signal whose default action ends the program.
constexpr int kSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                            SIGQUIT, SIGSEGV, SIGBUS, SIGFPE,  SIGILL,  SIGABRT};
struct sigaction gPrevious[sizeof kSignals / sizeof kSignals[0]];
bool gInstalled = false;

void OnSignal(int sig) {
  GiveBackBorrowedPort();
  RemoveSaveInProgress();  // the program ends: a half-written file must not stay behind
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

void RememberBorrowedPort(const std::string& driverControl, const std::string& driver,
                          const std::string& driverlessMark) {
  Install();
  gBorrowed = 0;
  gDevice = -1;
  gReplyDue = 0;
  std::strncpy(gControl, driverControl.c_str(), sizeof gControl - 1);
  std::string link = driverControl;
  if (const auto slash = link.rfind('/'); slash != std::string::npos) link.resize(slash + 1);
  std::strncpy(gDriverLink, (link + "driver").c_str(), sizeof gDriverLink - 1);
  std::strncpy(gMark, driverlessMark.c_str(), sizeof gMark - 1);
  std::strncpy(gDriver, driver.c_str(), sizeof gDriver - 1);
  const std::string stranded =
      std::string(program_invocation_short_name) +
      ": the keyboard port is left without a driver: " + driver +
      " could not take the keyboard back, so it types nothing. Replug the keyboard, or " +
      "run (as a member of tq780 or root): echo -n " + driver + " > " + driverControl + "\n";
  std::strncpy(gStranded, stranded.c_str(), sizeof gStranded - 1);
  gBorrowed = 1;
}

void ForgetBorrowedPort() { gBorrowed = 0; }

void SetBorrowedPortDevice(int fd) {
  gDevice = fd;
  gReplyDue = 0;
}

void NoteBorrowedPortReplyDue(bool due) { gReplyDue = due ? 1 : 0; }

int OpenMark(const char* path) {
  int fd = OpenInTrustedFolder(path, O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK, 0660);
  if (fd < 0 && errno == EEXIST) fd = OpenInTrustedFolder(path, O_WRONLY | O_TRUNC | O_NONBLOCK, 0);
  return fd;
}

void GiveBackBorrowedPort() {
  if (!gBorrowed) return;
  gBorrowed = 0;
  WaitOutReply();
  // Once more when atkbd could not take it the first time (a stray byte met its probe).
  WriteDriver();
  if (!DriverBound()) WriteDriver();
  if (DriverBound()) return;
  if (gMark[0]) {
    const int fd = OpenMark(gMark);
    if (fd >= 0) {
      const ssize_t n = write(fd, gDriver, strlen(gDriver));
      (void)n;
      close(fd);
    }
  }
  const ssize_t n = write(STDERR_FILENO, gStranded, strlen(gStranded));
  (void)n;
}

}  // namespace tq780
