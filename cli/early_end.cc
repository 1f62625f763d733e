/*
 * Connects the stop signals to a session's transfers and words what a stopped command tells: its
 * status, the signal's name and the place reached.
 */
#include "cli/early_end.h"

#include <csignal>
#include <cstring>

#include "protocol/numbers.h"
#include "protocol/stop_signals.h"

namespace tq780::cli {

void EndEarly(keyboard::Session& session) {
  CatchStopSignals();
  session.EndEarly([] { return StopSignal() != 0; });
}

bool StopAsked() { return StopSignal() != 0; }

int StopStatus() { return StopExitStatus(StopSignal()); }

// sigabbrev_np gives "INT" for SIGINT, and null for a number it does not know.
std::string StopName() {
  const int sig = StopSignal();
  const char* abbrev = sigabbrev_np(sig);
  return abbrev ? std::string("SIG") + abbrev : "signal " + std::to_string(sig);
}

// Joins neighbours that rise by one, so the keys must come in ascending order: 1, 2, 3, 12 gives
// "1-3, 12".
std::string KeyRanges(const std::vector<int>& keys) {
  std::string out;
  for (std::size_t i = 0; i < keys.size();) {
    std::size_t j = i;
    while (j + 1 < keys.size() && keys[j + 1] == keys[j] + 1) ++j;
    out += (out.empty() ? "" : ", ") + std::to_string(keys[i]);
    if (j > i) out += "-" + std::to_string(keys[j]);
    i = j + 1;
  }
  return out;
}

Outcome StoppedOutcome(const std::string& what) {
  Outcome out;
  out.status = StopStatus();
  out.text = "stopped by " + StopName() + ": " + what;
  out.fields["signal"] = StopName();
  return out;
}

// Index 11 is byte 11 % 5 + 1 = 2 of packet 11 / 5 + 1 = 3.
std::string PacketByte(long index, int byte) {
  return "byte " + std::to_string(index % 5 + 1) + " (" + Hex2(byte) + ") of packet " +
         std::to_string(index / 5 + 1);
}

}  // namespace tq780::cli
