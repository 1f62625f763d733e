// The keyboard's repeat delay and rate. When the keyboard driver takes the port back it sets
// its own, so a rate asked for while the port was borrowed is handed to the kernel, which
// sends it to the keyboard from then on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device/serio_port.h"

namespace tq780 {

// The meaning of the parameter byte of the typematic command F3: bits 5-6 the delay in
// steps of 250 ms, bits 0-2 (A) and 3-4 (B) the period (8 + A) * 2^B * 4.17 ms.
TypematicMs TypematicFromParameter(std::uint8_t parameter);

// The repeat delay and period of the input device of serio port `port`
// (SYSFS/bus/serio/devices/PORT/input/inputN/eventM, DEV/input/eventM), when it has one now
// and it can be read. `denied`, when given, says why when the device is there but may not be
// opened (a user outside the group input).
std::optional<TypematicMs> ReadRepeat(const SerioPaths& paths, const std::string& port,
                                      std::string* denied = nullptr);

// Sets them, waiting a moment for the input device to appear after the driver was bound.
bool ApplyRepeat(const SerioPaths& paths, const std::string& port, TypematicMs repeat,
                 std::string* error);

}  // namespace tq780
