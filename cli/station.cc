/*
 * Runs a station loop: prompt, wait, program one keyboard, report it, and start again until the
 * wait ends. Each result goes as one line to standard output and to the log, as text or JSON, and
 * the counts kept along the way make the closing summary and the exit status. SIGINT stays blocked
 * outside the wait, which gets a mask that lets it through.
 */
#include "cli/station.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "cli/next_keyboard.h"

namespace tq780::cli {
namespace {

// A type that a signal handler may write while normal code reads it.
volatile sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

// Ctrl+C is held back while a keyboard is programmed and taken only while waiting, so a
// keyboard is never left half programmed.
class InterruptGuard {
 public:
  InterruptGuard() {
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &old_);
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    // Saves the mask as it was before the block; without SIGINT it becomes the mask for waiting. A
    // Ctrl+C during programming stays pending until that mask is applied.
    sigprocmask(SIG_BLOCK, &block, &waitMask_);
    sigdelset(&waitMask_, SIGINT);
  }
  ~InterruptGuard() {
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGINT);
    // Unblocked before the old action returns, so a pending Ctrl+C still goes to OnInterrupt and
    // not to a default action that would end the process.
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    sigaction(SIGINT, &old_, nullptr);
  }
  const sigset_t* waitMask() const { return &waitMask_; }

 private:
  struct sigaction old_ {};
  sigset_t waitMask_;
};

std::string Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

bool Append(const std::string& path, const std::string& line) {
  // No log asked for counts as written.
  if (path.empty()) return true;
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  const bool ok = std::fprintf(f, "%s\n", line.c_str()) > 0;
  // `fclose` comes first so that it runs even after a failed print; buffered text may meet a full
  // disk only here.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int RunStation(Context& ctx, const std::function<Outcome()>& programOne, const std::string& logPath,
               ControllerPort* plugInPort) {
  // Opening for append finds an unwritable log before any keyboard is programmed, and keeps the
  // lines already there.
  if (!logPath.empty()) {
    std::FILE* f = std::fopen(logPath.c_str(), "a");
    if (!f) {
      std::fprintf(stderr, "tq780: %s: cannot be written: %s\n", logPath.c_str(),
                   std::strerror(errno));
      return kFileError;
    }
    std::fclose(f);
  }
  // Cleared before the handler is installed; clearing it later could lose a Ctrl+C.
  interrupted = 0;
  InterruptGuard guard;
  int count = 0, failed = 0;
  bool logFailed = false;
  for (;;) {
    const std::string number = std::to_string(count + 1);
    ctx.Note(plugInPort
                 ? "Plug in keyboard " + number + ", or attach it and press Enter (Ctrl+C ends)."
                 : "Attach keyboard " + number + " and press Enter (Ctrl+C ends).");
    if (WaitForNextKeyboard(STDIN_FILENO, plugInPort, guard.waitMask(), &interrupted) ==
        NextKeyboard::kEnd) {
      break;
    }
    // Counted only after the wait, so the keyboard prompted for when the input ends is not in the
    // tally.
    ++count;
    const Outcome out = programOne();
    const bool ok = out.status == kDone;
    if (!ok) ++failed;
    std::string line;
    if (ctx.options.json) {
      nlohmann::json j = ctx.ResultJson(out);
      j["time"] = Now();
      j["keyboard"] = count;
      line = JsonLine(j);
    } else {
      line = Now() + "  keyboard " + std::to_string(count) + "  " + (ok ? "ok" : "FAILED");
      // A refused key stands before the reason, as in "keyboard 3  FAILED  key 5  (reason)".
      if (out.fields.contains("failedKey")) {
        line += "  key " + std::to_string(out.fields["failedKey"].get<int>());
      }
      if (!ok) line += "  (" + out.text + ")";
    }
    std::printf("%s\n", line.c_str());
    // Lets a reader on a pipe see the result before the next wait.
    std::fflush(stdout);
    // A failed log write does not stop the run; it is reported after the summary.
    if (!Append(logPath, line)) logFailed = true;
  }
  std::string summary;
  const std::string tally = std::to_string(count) + (count == 1 ? " keyboard: " : " keyboards: ") +
                            std::to_string(count - failed) + " programmed, " +
                            std::to_string(failed) + " failed";
  if (ctx.options.json) {
    Outcome total;
    total.status = failed > 0 ? kRefused : kDone;
    total.text = tally;
    total.fields = {{"summary", true},
                    {"keyboards", count},
                    {"programmed", count - failed},
                    {"failed", failed}};
    summary = JsonLine(ctx.ResultJson(total));
  } else {
    summary = Now() + "  " + tally;
  }
  std::printf("%s\n", summary.c_str());
  std::fflush(stdout);
  if (!Append(logPath, summary)) logFailed = true;
  if (logFailed) {
    std::fprintf(stderr, "tq780: %s: not every line could be written\n", logPath.c_str());
    // Failed keyboards outrank a failed log in the exit status.
    if (failed == 0) return kFileError;
  }
  return failed > 0 ? kRefused : kDone;
}

}  // namespace tq780::cli
