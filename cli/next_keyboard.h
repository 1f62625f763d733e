// What starts the next keyboard of station mode: Enter on the operator's input, or, on a
// link that can see it, the self-test code AA that a keyboard sends when it is plugged in.
#pragma once

#include <signal.h>

#include <string>

#include "protocol/controller_port.h"
#include "protocol/frames.h"

namespace tq780::cli {

using tq780::kSelfTestPassed;

enum class NextKeyboard { kEnter, kPluggedIn, kEnd, kNoPort };

// Waits on `input` (a file descriptor; -1: no operator, only the port) and, when `port` is
// given, on the keyboard behind it, which is held for the wait so that its bytes are not
// handed to the system. Ends with kEnd at the end of the input or once `stopped()` says so,
// with kNoPort (the reason in `error`) when the port cannot be borrowed; `mask` is the signal
// mask while waiting (the signals that stop the wait are let through there).
NextKeyboard WaitForNextKeyboard(int input, ControllerPort* port, const sigset_t* mask,
                                 bool (*stopped)(), std::string* error = nullptr);

}  // namespace tq780::cli
