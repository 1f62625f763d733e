// Listening to what the keyboard sends while a check holds it: the bytes as they come, the
// quiet gaps between them, and the ends a check can have (every key seen, the timeout, the
// end of standard input, a stop signal, the port lost).
#pragma once

#include <signal.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/key_presses.h"

namespace tq780::cli {

// What a check does with what arrives; times in milliseconds of the steady clock.
class Listener {
 public:
  virtual ~Listener() = default;
  virtual void Bytes(const std::vector<std::uint8_t>& bytes, long nowMs) = 0;
  virtual void PressEnded() = 0;                     // the source knows a press is over
  virtual void Quiet(long nowMs) = 0;                // nothing arrived until now
  virtual std::optional<long> deadline() const = 0;  // when Quiet has something to decide
  virtual bool done() const = 0;
};

long NowMs();

enum class End { kAllSeen, kTimeout, kInput, kSignal, kPortLost };
// For JSON: "every key seen", "timeout", "end of input", "signal", "port lost".
const char* EndName(End end);
// For the summary: "; the time ran out", "; stopped by SIGTERM"; "" when every key was seen.
std::string EndReason(End end);

// The stop signals are taken only while waiting, so that none is lost between a look at the
// stop flag and the wait.
class WaitMask {
 public:
  explicit WaitMask(const sigset_t* given) {
    if (given) {
      mask_ = *given;
      return;
    }
    sigset_t block;
    sigemptyset(&block);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&block, sig);
    sigprocmask(SIG_BLOCK, &block, &old_);
    restore_ = true;
    mask_ = old_;
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) sigdelset(&mask_, sig);
  }
  ~WaitMask() {
    if (restore_) sigprocmask(SIG_SETMASK, &old_, nullptr);
  }
  const sigset_t* mask() const { return &mask_; }

 private:
  sigset_t mask_;
  sigset_t old_;
  bool restore_ = false;
};

// Until the listener is done or another end comes. Standard input is read and ignored; its
// end ends the listening.
End Listen(Listener& listener, KeyPresses& presses, double timeoutSeconds, const sigset_t* mask);

}  // namespace tq780::cli
