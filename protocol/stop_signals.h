// How a program of the suite ends on a signal, in one place for the whole process.
//
// The stop signals (Ctrl+C, SIGTERM from a service manager, a closed pipe, a hang-up) are
// caught by a program that can stop a transfer at a frame boundary, send its closing steps and
// give the port back (CatchStopSignals). Every other signal that ends a program (and a stop
// signal a program does not catch) runs the clean-up hooks first: the terminal is given back,
// a half-written save is removed; then the signal ends the program as it would have. A
// borrowed keyboard port is given back by its watcher once the program is gone.
//
// Each program installs the policy once, in its main. The libraries install no handlers.
#pragma once

namespace tq780 {

// Installs the handler that runs the clean-up hooks for SIGINT, SIGTERM, SIGHUP, SIGPIPE,
// SIGALRM, SIGUSR1, SIGUSR2, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT. A signal
// ignored when the program started stays ignored; a fault goes on to the handler that was
// there before (the default, or a sanitizer's report). Installs once; later calls do nothing.
void InstallStopPolicy();

// A clean-up hook: only async-signal-safe calls, since it runs inside the signal handler.
using CleanUpHook = void (*)();
// Runs `hook` once on an ending signal, until it is removed. False when the
// table is full (eight hooks).
bool AddCleanUpHook(CleanUpHook hook);
void RemoveCleanUpHook(CleanUpHook hook);

// Installs a handler that only records the signal for SIGINT, SIGTERM, SIGHUP, SIGPIPE,
// SIGALRM, SIGUSR1 and SIGUSR2 (SA_RESTART: reads and writes go on, the link's waits return
// early and look again). A signal that was ignored when the program started (a background
// job, nohup) stays ignored. Installs once; later calls do nothing.
void CatchStopSignals();

// Whether CatchStopSignals has run.
bool StopSignalsCaught();

// The first stop signal caught, 0 while none came. A program checks it between frames.
int StopSignal();

// Whether `sig` is one of the signals CatchStopSignals catches.
bool IsStopSignal(int sig);

// The exit status of a program that stopped for `sig`: 128 + sig, as a shell reports it.
inline int StopExitStatus(int sig) { return 128 + sig; }

}  // namespace tq780

// The save in progress (its temporary file), removed when an ending signal comes during it.
// C names, looked up weakly by the saves: a library's save reaches the policy of the program
// that loaded it, and a host without the policy simply has none.
extern "C" {
// Nonzero when it was taken: one save at a time is covered, and only its saver ends it.
int tq780_save_begins(const char* tempPath);
void tq780_save_ends();
}
