// Key presses of the simulated keyboard: `tq780-sim press` sends a key's stored codes to the
// program that holds the keyboard through a datagram socket beside the state file, which the
// holder makes for the length of its hold (only its owner may write to it) and removes
// after. One datagram is one press.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/key_presses.h"

namespace tq780::sim {

// The socket of the state file `statePath`: NAME.keys beside it.
std::string PressSocketPath(const std::string& statePath);

// The holder's side. Nothing (with `error`) when the socket cannot be made; a socket left by
// a holder that was killed is replaced (the caller holds the keyboard's lock), anything else
// at its place is refused.
std::unique_ptr<KeyPresses> ListenForPresses(const std::string& statePath, std::string* error);

enum class PressSent { kSent, kNobodyListens, kError };
// The keyboard's side: one press that sends `codes`.
PressSent SendPress(const std::string& statePath, const std::vector<std::uint8_t>& codes,
                    std::string* error);

}  // namespace tq780::sim
