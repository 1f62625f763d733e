/*
 * Checks how the stop-signal handler and the borrowed-port handler share the process's signals.
 * Each test passes its body to ExpectInChild, which runs it in a child process. Require ends that
 * child with status 1 at the first condition that fails, while a body that runs to its end gives
 * the status 0 the parent expects. HandlerOf reads the installed handler without changing it.
 */
#include "device/stop_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "device/port_release.h"

namespace tq780 {
namespace {

// Each case runs in a child of its own, since handlers are for the whole process.
void ExpectInChild(void (*body)()) {
  EXPECT_EXIT(
      {
        body();
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

void Require(bool ok) {
  if (!ok) _exit(1);
}

sighandler_t HandlerOf(int sig) {
  struct sigaction sa {};
  sigaction(sig, nullptr, &sa);
  return sa.sa_handler;
}

TEST(StopSignals, RecordsTheFirstSignalAndTheProgramGoesOn) {
  ExpectInChild([] {
    Require(StopSignal() == 0);
    CatchStopSignals();
    raise(SIGTERM);
    Require(StopSignal() == SIGTERM);
    // The handler keeps the first signal, so these two change nothing; uncaught, either would end
    // the child.
    raise(SIGINT);
    raise(SIGPIPE);
    Require(StopSignal() == SIGTERM);
    // SIGTERM is 15, so the status is 128 + 15 = 143.
    Require(StopExitStatus(StopSignal()) == 143);
  });
}

TEST(StopSignals, SignalIgnoredAtStartStaysIgnored) {
  ExpectInChild([] {
    // Ignored before CatchStopSignals, because that call looks at each signal's handler as it
    // runs.
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    CatchStopSignals();
    Require(HandlerOf(SIGINT) == SIG_IGN);
    Require(HandlerOf(SIGHUP) == SIG_IGN);
    // Borrowing a port afterwards must not take them over either.
    RememberBorrowedPort("/nonexistent/drvctl", "atkbd");
    Require(HandlerOf(SIGINT) == SIG_IGN);
    raise(SIGINT);
    Require(StopSignal() == 0);
    ForgetBorrowedPort();
  });
}

TEST(StopSignals, BorrowedPortLeavesCaughtSignalsToTheProgram) {
  ExpectInChild([] {
    CatchStopSignals();
    const sighandler_t caught = HandlerOf(SIGTERM);
    RememberBorrowedPort("/nonexistent/drvctl", "atkbd");
    Require(HandlerOf(SIGTERM) == caught);
    Require(HandlerOf(SIGSEGV) != SIG_DFL);  // a crash still gives the port back
    raise(SIGTERM);
    Require(StopSignal() == SIGTERM);
    ForgetBorrowedPort();
  });
}

TEST(StopSignals, WithoutCatchingAnIgnoredSignalStaysIgnoredWhenAPortIsBorrowed) {
  ExpectInChild([] {
    signal(SIGINT, SIG_IGN);
    RememberBorrowedPort("/nonexistent/drvctl", "atkbd");
    Require(HandlerOf(SIGINT) == SIG_IGN);
    Require(HandlerOf(SIGTERM) != SIG_DFL);
    ForgetBorrowedPort();
  });
}

}  // namespace
}  // namespace tq780
