/*
 * Runs the station as one loop: wait for a keyboard, program it through the callback, write its
 * line to standard output and the log, and go on until a stop, the end of input or a port failure.
 * StopGuard holds the end signals back except during the wait, so they take effect between
 * keyboards. The counters kept in the loop feed the summary and the exit status.
 */
#include "cli/station.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "cli/next_keyboard.h"
#include "protocol/printable.h"
#include "protocol/stop_signals.h"

namespace tq780::cli {
namespace {

// The signals that end the station are held back while a keyboard is programmed and taken
// only while waiting, so a keyboard is never left half programmed.
class StopGuard {
 public:
  StopGuard() {
    CatchStopSignals();
    sigset_t block;
    sigemptyset(&block);
    for (const int sig : kEndSignals) sigaddset(&block, sig);
    sigprocmask(SIG_BLOCK, &block, &old_);
    // The wait uses the caller's own mask with the end signals removed, so they get through there
    // even if the caller had them blocked.
    waitMask_ = old_;
    for (const int sig : kEndSignals) sigdelset(&waitMask_, sig);
  }
  ~StopGuard() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  const sigset_t* waitMask() const { return &waitMask_; }

 private:
  static constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
  sigset_t old_;
  sigset_t waitMask_;
};

bool Stopped() { return StopSignal() != 0; }

std::string Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

bool Append(const std::string& path, const std::string& line) {
  // An empty path means no log was asked for, which counts as success.
  if (path.empty()) return true;
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  const bool ok = std::fprintf(f, "%s\n", line.c_str()) > 0;
  // The text is buffered, so a full disk may show only when the file is closed; fclose runs first
  // so that the file is closed even after a failed write.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int RefuseStationWithoutPort(const Context& ctx, const nlohmann::json& fields) {
  Outcome out;
  out.status = kLinkError;
  out.text =
      "a station without an operator needs a real keyboard port that sees keyboards plugged "
      "in (--link serio:NAME); the link is the " +
      ctx.linkName();
  out.fields = fields;
  ctx.Report(out);
  return out.status;
}

int RunStation(Context& ctx, const std::function<Outcome()>& programOne, const std::string& logPath,
               ControllerPort* plugInPort, bool plugInOnly, const nlohmann::json& fields,
               bool verifying) {
  if (plugInOnly && !plugInPort) return RefuseStationWithoutPort(ctx, fields);
  if (!logPath.empty()) {
    // Opening for append tries the log before any keyboard is programmed, and keeps the lines of
    // earlier runs.
    std::FILE* f = std::fopen(logPath.c_str(), "a");
    if (!f) {
      std::fprintf(stderr, "tq780: %s: cannot be written: %s\n", logPath.c_str(),
                   std::strerror(errno));
      return kFileError;
    }
    std::fclose(f);
  }
  // Lives until the return, so a second Ctrl+C cannot cut the summary short either.
  StopGuard guard;
  int count = 0, failed = 0, programmed = 0;
  bool logFailed = false;
  std::string portError;
  for (;;) {
    const std::string number = std::to_string(count + 1);
    ctx.Note(plugInOnly ? "Plug in keyboard " + number + " (SIGTERM or Ctrl+C ends)."
             : plugInPort
                 ? "Plug in keyboard " + number + ", or attach it and press Enter (Ctrl+C ends)."
                 : "Attach keyboard " + number + " and press Enter (Ctrl+C ends).");
    // Descriptor -1 stands for no standard input, so a service without one does not end at once.
    const NextKeyboard next = WaitForNextKeyboard(plugInOnly ? -1 : STDIN_FILENO, plugInPort,
                                                  guard.waitMask(), &Stopped, &portError);
    if (next == NextKeyboard::kNoPort) {
      std::fprintf(stderr, "tq780: cannot borrow the keyboard port: %s\n",
                   PrintableMessage(portError).c_str());
      // Leaves the loop rather than the function, so the keyboards done so far still get their
      // summary; portError then sets the status.
      break;
    }
    if (next == NextKeyboard::kEnd) break;
    // Counted only once a keyboard has come, so a stop during the wait adds nothing to the tally.
    ++count;
    const Outcome out = programOne();
    const bool ok = out.status == kDone;
    // The two counters can overlap. Of three keyboards, one good, one failing its check and one
    // refused, two are programmed, two failed and, when verifying, 3 - 2 = 1 is verified.
    if (!ok) ++failed;
    // A keyboard whose check failed was programmed all the same.
    if (ok || out.fields.contains("verified")) ++programmed;
    std::string line;
    if (ctx.options.json) {
      nlohmann::json j = ctx.ResultJson(out);
      j["time"] = Now();
      j["keyboard"] = count;
      line = JsonLine(j);
    } else {
      line = Now() + "  keyboard " + std::to_string(count) + "  " + (ok ? "ok" : "FAILED");
      if (verifying && ok) line += "  verified";
      if (out.fields.contains("verified") && !ok) line += "  check";
      if (out.fields.contains("failedKey")) {
        // get<int> throws on a value that is not a number, so programOne must store failedKey as
        // one.
        line += "  key " + std::to_string(out.fields["failedKey"].get<int>());
      }
      if (!ok) line += "  (" + PrintableMessage(out.text) + ")";
    }
    std::printf("%s\n", line.c_str());
    // Flushed per keyboard, since output to a pipe would otherwise wait in the buffer while the
    // operator looks for the result.
    std::fflush(stdout);
    // A failed log write does not stop the station; it is remembered and reported once at the end.
    if (!Append(logPath, line)) logFailed = true;
  }
  std::string summary;
  const std::string tally = std::to_string(count) + (count == 1 ? " keyboard: " : " keyboards: ") +
                            std::to_string(programmed) + " programmed, " +
                            (verifying ? std::to_string(count - failed) + " verified, " : "") +
                            std::to_string(failed) + " failed";
  // A port that could not be borrowed ends the station as the failure it is.
  const int status = !portError.empty() ? kLinkError : failed > 0 ? kRefused : kDone;
  if (ctx.options.json) {
    Outcome total;
    total.status = status;
    total.text = tally;
    total.fields = {
        {"summary", true}, {"keyboards", count}, {"programmed", programmed}, {"failed", failed}};
    if (verifying) total.fields["verified"] = count - failed;
    summary = JsonLine(ctx.ResultJson(total));
  } else {
    summary = Now() + "  " + tally;
  }
  std::printf("%s\n", summary.c_str());
  std::fflush(stdout);
  if (!Append(logPath, summary)) logFailed = true;
  if (logFailed) {
    std::fprintf(stderr, "tq780: %s: not every line could be written\n", logPath.c_str());
    // Only a clean run turns into a file error; a refused keyboard or a port failure keeps its own
    // status.
    if (status == kDone) return kFileError;
  }
  return status;
}

}  // namespace tq780::cli
