// How the keyboard commands of tq780 end a transfer early: at the first byte the keyboard
// never acknowledges (an absent keyboard costs one byte's tries, not the whole download's),
// and at the next frame boundary after a stop signal (Ctrl+C, SIGTERM, a closed pipe), after
// which the closing steps are sent, the port is given back and the program exits 128 + the
// signal.
#pragma once

#include <string>
#include <vector>

#include "cli/context.h"
#include "keyboard/session.h"

namespace tq780::cli {

// Catches the stop signals and sets the session to end its transfers early.
void EndEarly(keyboard::Session& session);

// Whether a stop signal came; its exit status and name ("SIGINT").
bool StopAsked();
int StopStatus();
std::string StopName();

// The keys in a short form: "1-9, 12, 20-84".
std::string KeyRanges(const std::vector<int>& keys);

// The outcome of a command stopped by a signal: `what` says what was and was not sent.
Outcome StoppedOutcome(const std::string& what);

// "byte 2 (F4) of packet 3": where in a transfer of 5-byte packets the byte at `index` (from
// 0) stands.
std::string PacketByte(long index, int byte);

}  // namespace tq780::cli
