// What starts the next keyboard of station mode: Enter on the operator's input, or, on a
// link that can see it, the self-test code AA that a keyboard sends when it is plugged in.
#pragma once

#include <signal.h>

#include "protocol/controller_port.h"

namespace tq780::cli {

inline constexpr std::uint8_t kSelfTestPassed = 0xAA;

enum class NextKeyboard { kEnter, kPluggedIn, kEnd };

// Waits on `input` (a file descriptor) and, when `port` is given, on the keyboard behind it,
// which is held for the wait so that its bytes are not handed to the system. Ends with kEnd
// at the end of the input, when the port cannot be borrowed, or once `*stop` is set; `mask`
// is the signal mask while waiting (the signals that set `*stop` are let through there).
NextKeyboard WaitForNextKeyboard(int input, ControllerPort* port, const sigset_t* mask,
                                 const volatile sig_atomic_t* stop);

}  // namespace tq780::cli
