// How the control's transfers go through the port driver: one connection per transfer, sent
// by the keyboard layer's restart rule. Free of Qt, so a program without a window (the
// command line) sends exactly as the control does.
#pragma once

#include <cstddef>
#include <cstdint>

#include "control/port_driver.h"
#include "keyboard/restarts.h"

namespace tq780::control {

// The limits of a transfer (keyboard/restarts.h).
using keyboard::kMaxRefusals;
using keyboard::kMaxRefusalsInARow;

// Sends the buffer over one connection; true when every byte was accepted. A keyboard that
// accepts every byte at once hears the buffer and nothing else.
bool SendOverPort(PortDriver& driver, const std::uint8_t* buffer, std::size_t length);

// Controller command A8 (mouse port on) or A7 (off) over a connection of its own; nothing
// when the port cannot be opened.
void SwitchMousePort(PortDriver& driver, bool on);

}  // namespace tq780::control
