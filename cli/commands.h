// The subcommands of tq780. Each adds itself to the application; when it is the one given,
// its callback leaves the work in `run`, which main calls once the whole line is parsed.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>

#include "cli/context.h"

namespace tq780::cli {

using Run = std::function<int()>;

void AddSetCommand(CLI::App& app, Context& ctx, Run& run);
void AddTypeCommand(CLI::App& app, Context& ctx, Run& run);
void AddResetCommand(CLI::App& app, Context& ctx, Run& run);
void AddManufactureCommand(CLI::App& app, Context& ctx, Run& run);
void AddProgramCommand(CLI::App& app, Context& ctx, Run& run);

// Opens the link for a command; on failure reports it and gives kLinkError.
bool OpenLinkOrReport(Context& ctx, int* status);

}  // namespace tq780::cli
