// The rule by which the control (and everything that sends as it does, through the port
// driver) gets a buffer of frames to the keyboard: one exchange per byte, no resend of a
// byte; a refused byte starts the buffer again.
#pragma once

#include <cstdint>
#include <span>

namespace tq780::keyboard {

// A transfer gives up after this many refused bytes in all, counted across restarts.
// A keyboard that accepts the bytes refuses one only now and then; this many refusals in
// one transfer (at most 27,300 bytes) mean a byte that will never go through.
inline constexpr int kMaxRefusals = 64;
// Refused bytes in a row that end a transfer.
inline constexpr int kMaxRefusalsInARow = 16;

// After a refusal the keyboard may still be inside the frame it had begun, where a resent
// F1 is only data. Before the buffer starts again this many accepted frame ends (F4) close
// whatever it holds: a frame is at most 8 bytes, F1 first. Each F4 either ends the partial
// frame (into a page or index that does not exist, or as the frame the buffer was sending,
// which the restart sends again) or, outside a frame, is the harmless enable command.
inline constexpr int kResyncEnds = 7;
inline constexpr std::uint8_t kResyncByte = 0xF4;

// Sends `buffer` through `command` (true when the keyboard accepted the byte); true when
// every byte went through. A keyboard that accepts every byte at once hears the buffer and
// nothing else.
template <class Command>
bool SendWithRestarts(Command&& command, std::span<const std::uint8_t> buffer) {
  std::size_t position = 0;
  int failures = 0;
  int refusals = 0;
  int endsToSend = 0;  // frame ends still owed before the buffer starts again
  while (position < buffer.size()) {
    if (failures >= kMaxRefusalsInARow || refusals >= kMaxRefusals) return false;
    const bool resyncing = endsToSend > 0;
    if (command(resyncing ? kResyncByte : buffer[position])) {
      failures = 0;
      if (resyncing) {
        --endsToSend;
      } else {
        ++position;
      }
    } else {
      ++failures;
      ++refusals;
      // A refused frame end is sent again; the ends already accepted still count.
      if (!resyncing) {
        position = 0;  // start again from the first byte, once the frame is closed
        endsToSend = kResyncEnds;
      }
    }
  }
  return true;
}

}  // namespace tq780::keyboard
