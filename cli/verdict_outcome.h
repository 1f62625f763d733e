// What a verdict of the keyboard layer means for every command of tq780: one exit status, one
// JSON result and one wording for each kind of failure.
#pragma once

#include <string>

#include "cli/context.h"
#include "keyboard/verdict.h"

namespace tq780::cli {

// The JSON result of an exit status: "ok", "stopped" or "failed".
const char* ResultName(int status);

// The link could not be opened or the port not borrowed: nothing was sent.
Outcome LinkFailure(const Context& ctx, const std::string& why);

// The outcome of a command of one unit (`what`: "buzzer on", "reset"): accepted, not accepted
// (status 1, with the byte), the link (status 4) or stopped by a signal before it was sent.
Outcome UnitOutcome(const Context& ctx, const keyboard::Verdict& v, const std::string& what);

// Why the keyboard did not take a unit of 5-byte packets, its byte `at` counted from the
// unit's start: "byte 1 (F1) of packet 1 never acknowledged"; empty when no byte was given
// up on.
std::string GaveUpWhy(const keyboard::Verdict& v, long at);
inline std::string GaveUpWhy(const keyboard::Verdict& v) { return GaveUpWhy(v, v.at); }
// Where the byte `at` of a keyboard type's unit stands: in its 5-byte type packet, or in the
// 8-byte frame of a character of its table ("byte 5 (1C) of the frame of character 41").
std::string TypeUnitPlace(long at, int byte);
// The same for a byte whose place is told by `place` ("byte 2 (F4) of packet 3").
std::string GaveUpWhy(const keyboard::Verdict& v, const std::string& place);

}  // namespace tq780::cli
