// Station mode of a download: one keyboard after the other. Before each the operator plugs
// the next keyboard in and presses Enter, or, on a link that sees a keyboard plugged in
// (`plugInPort`), just plugs it in; each gives one line (time, number, result, the key
// that failed), on standard output and appended to the log. Ctrl+C, SIGTERM, a hang-up or
// the end of standard input ends with a summary; a keyboard being programmed is finished
// first. Without an operator (`plugInOnly`, as a service runs it) only keyboards plugged
// in start a download, standard input is not read, and the station runs until stopped.
#pragma once

#include <functional>
#include <string>

#include "cli/context.h"
#include "protocol/controller_port.h"

namespace tq780::cli {

// The refusal of a station without an operator on a link that never sees a keyboard plugged
// in (kLinkError, reported with the command's `fields`); said before such a link is opened,
// so that its own troubles (the simulated keyboard's state file) do not hide the reason.
int RefuseStationWithoutPort(const Context& ctx,
                             const nlohmann::json& fields = nlohmann::json::object());

// `programOne` programs the keyboard now attached. Returns kDone when every keyboard was
// programmed, kRefused when one or more were not, kFileError when the log cannot be written,
// kLinkError when the port cannot be borrowed (or, without an operator, there is no port
// that sees keyboards plugged in). `fields` are the command's members, for a result that ends
// the station before any keyboard. `verifying`: each keyboard is also checked key by key (its
// outcome says "verified"), and the lines and the summary count the keyboards checked.
int RunStation(Context& ctx, const std::function<Outcome()>& programOne, const std::string& logPath,
               ControllerPort* plugInPort = nullptr, bool plugInOnly = false,
               const nlohmann::json& fields = nlohmann::json::object(), bool verifying = false);

}  // namespace tq780::cli
