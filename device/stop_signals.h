// The signals that ask a program to end (Ctrl+C, SIGTERM from a service manager, a closed
// pipe, a hang-up), caught so that a transfer stops at a frame boundary, sends its closing
// steps and gives the port back, instead of dying with the keyboard half programmed.
#pragma once

namespace tq780 {

// Installs a handler that only records the signal for SIGINT, SIGTERM, SIGHUP, SIGPIPE,
// SIGALRM, SIGUSR1 and SIGUSR2. A signal that was ignored when the program started (a
// background job, nohup) stays ignored. Once installed, the borrowed-port handler leaves these
// signals to the program. Installs once; later calls do nothing.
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
