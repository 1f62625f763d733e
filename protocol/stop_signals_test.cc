#include "protocol/stop_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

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

void SayHook() {
  const char text[] = "hook ran\n";
  (void)!write(STDERR_FILENO, text, sizeof text - 1);
}
volatile sig_atomic_t gFlagged = 0;
void FlagHook() { gFlagged = 1; }

void OtherHook() {
  const char text[] = "removed hook ran\n";
  (void)!write(STDERR_FILENO, text, sizeof text - 1);
}

TEST(StopSignals, RecordsTheFirstSignalAndTheProgramGoesOn) {
  ExpectInChild([] {
    Require(StopSignal() == 0);
    InstallStopPolicy();
    CatchStopSignals();
    Require(AddCleanUpHook(FlagHook));
    raise(SIGTERM);
    Require(StopSignal() == SIGTERM);
    raise(SIGINT);
    raise(SIGPIPE);
    Require(StopSignal() == SIGTERM);
    Require(gFlagged == 0);  // a caught stop signal runs no clean-up: the program goes on
    Require(StopExitStatus(StopSignal()) == 143);
  });
}

TEST(StopSignals, SignalIgnoredAtStartStaysIgnored) {
  ExpectInChild([] {
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    InstallStopPolicy();
    CatchStopSignals();
    Require(HandlerOf(SIGINT) == SIG_IGN);
    Require(HandlerOf(SIGHUP) == SIG_IGN);
    Require(HandlerOf(SIGQUIT) == SIG_IGN);
    Require(HandlerOf(SIGTERM) != SIG_DFL);
    raise(SIGINT);
    Require(StopSignal() == 0);
  });
}

// Whichever comes first, a program that catches the stop signals keeps them; the policy
// still covers the others.
TEST(StopSignals, CaughtStopSignalsStayWithTheProgramInEitherOrder) {
  for (const bool policyFirst : {true, false}) {
    EXPECT_EXIT(
        {
          if (policyFirst) InstallStopPolicy();
          CatchStopSignals();
          const sighandler_t caught = HandlerOf(SIGTERM);
          InstallStopPolicy();
          Require(HandlerOf(SIGTERM) == caught);
          Require(HandlerOf(SIGILL) != SIG_DFL);
          AddCleanUpHook(SayHook);
          raise(SIGTERM);
          Require(StopSignal() == SIGTERM);
          raise(SIGILL);
          _exit(0);
        },
        ::testing::KilledBySignal(SIGILL), "^hook ran\n$")
        << policyFirst;
  }
}

// An ending signal runs the hooks once each, then ends the program by that signal (a shell
// sees 128 + sig). (Faults the sanitizers report are not raised here: under them the report
// ends the program instead.)
TEST(StopSignals, EndingSignalRunsTheHooksAndEndsByIt) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGILL, SIGABRT}) {
    EXPECT_EXIT(
        {
          InstallStopPolicy();
          Require(AddCleanUpHook(OtherHook));
          Require(AddCleanUpHook(SayHook));
          RemoveCleanUpHook(OtherHook);
          if (sig == SIGABRT) std::abort();
          raise(sig);
          _exit(0);
        },
        ::testing::KilledBySignal(sig), "^hook ran\n$")
        << sig;
  }
}

TEST(StopSignals, HookTableIsBounded) {
  ExpectInChild([] {
    int added = 0;
    while (added < 100 && AddCleanUpHook(SayHook)) ++added;
    Require(added == 8);
    RemoveCleanUpHook(SayHook);
    Require(AddCleanUpHook(OtherHook));
  });
}

}  // namespace
}  // namespace tq780
