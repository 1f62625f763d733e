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

// `programOne` programs the keyboard now attached. Returns kDone when every keyboard was
// programmed, kRefused when one or more were not, kFileError when the log cannot be written,
// kLinkError when the port cannot be borrowed (or, without an operator, there is no port
// that sees keyboards plugged in). `fields` are the command's members, for a result that ends
// the station before any keyboard.
int RunStation(Context& ctx, const std::function<Outcome()>& programOne, const std::string& logPath,
               ControllerPort* plugInPort = nullptr, bool plugInOnly = false,
               const nlohmann::json& fields = nlohmann::json::object());

}  // namespace tq780::cli
