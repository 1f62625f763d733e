// The rule by which the control (and everything that sends as it does, through the port
// driver) gets a buffer of frames to the keyboard: one exchange per byte, no resend of a
// byte (but the fifth of a longer frame, below); a refused byte starts the buffer again.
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

// Whether the keyboard, having taken the bytes before `position`, may hold just the first
// four bytes of a frame whose fifth is not its end (a checksum frame, F1 b1 b2 b3 sum F4): a
// frame end then would complete F1 b1 b2 b3 into a 5-byte packet of page b3, which for a page
// of 8..91 stores b1 in a key.
inline bool MayHoldFourOfALongerFrame(std::span<const std::uint8_t> buffer, std::size_t position) {
  return position >= 4 && buffer[position - 4] == 0xF1 && buffer[position] != kResyncByte;
}

// Sends `buffer` through `command` (true when the keyboard accepted the byte); true when
// every byte went through. A keyboard that accepts every byte at once hears the buffer and
// nothing else.
template <class Command>
bool SendWithRestarts(Command&& command, std::span<const std::uint8_t> buffer) {
  std::size_t position = 0;
  int failures = 0;
  int refusals = 0;
  int endsToSend = 0;  // frame ends still owed before the buffer starts again
  int fifthByte = -1;  // owed before them: the refused fifth byte of a longer frame
  while (position < buffer.size()) {
    if (failures >= kMaxRefusalsInARow || refusals >= kMaxRefusals) return false;
    const bool resyncing = endsToSend > 0;
    const std::uint8_t byte = fifthByte >= 0 ? static_cast<std::uint8_t>(fifthByte)
                              : resyncing    ? kResyncByte
                                             : buffer[position];
    if (command(byte)) {
      failures = 0;
      if (fifthByte >= 0) {
        fifthByte = -1;
      } else if (resyncing) {
        --endsToSend;
      } else {
        ++position;
      }
    } else {
      ++failures;
      ++refusals;
      // A refused frame end is sent again; the ends already accepted still count.
      if (!resyncing) {
        // Such a frame gets its own fifth byte first, so that the ends close it as the frame
        // the buffer was sending (harmless before it is sent again), never as a key's packet.
        if (MayHoldFourOfALongerFrame(buffer, position)) fifthByte = buffer[position];
        position = 0;  // start again from the first byte, once the frame is closed
        endsToSend = kResyncEnds;
      }
    }
  }
  return true;
}

}  // namespace tq780::keyboard
