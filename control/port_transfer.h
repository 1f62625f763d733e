// How the control's transfers go through the port driver: one connection per transfer, a
// refused byte starts the buffer again. Free of Qt, so a program without a window (the
// command line) sends exactly as the control does.
#pragma once

#include <cstddef>
#include <cstdint>

#include "control/port_driver.h"

namespace tq780::control {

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

// Sends the buffer over one connection; true when every byte was accepted. A keyboard that
// accepts every byte at once hears the buffer and nothing else.
bool SendOverPort(PortDriver& driver, const std::uint8_t* buffer, std::size_t length);

// Controller command A8 (mouse port on) or A7 (off) over a connection of its own; nothing
// when the port cannot be opened.
void SwitchMousePort(PortDriver& driver, bool on);

}  // namespace tq780::control
