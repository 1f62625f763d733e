// The subcommands of tq780. Each adds itself to the application; when it is the one given,
// its callback leaves the work in `run`, which main calls once the whole line is parsed.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <optional>
#include <string>

#include "cli/context.h"
#include "layout/code_page.h"

namespace tq780::cli {

using Run = std::function<int()>;

void AddSetCommand(CLI::App& app, Context& ctx, Run& run);
void AddTypeCommand(CLI::App& app, Context& ctx, Run& run);
void AddResetCommand(CLI::App& app, Context& ctx, Run& run);
void AddManufactureCommand(CLI::App& app, Context& ctx, Run& run);
void AddShowCommand(CLI::App& app, Context& ctx, Run& run);
void AddConvertCommand(CLI::App& app, Context& ctx, Run& run);
void AddProgramCommand(CLI::App& app, Context& ctx, Run& run);
void AddLegendsCommand(CLI::App& app, Context& ctx, Run& run);
void AddDiffCommand(CLI::App& app, Context& ctx, Run& run);
void AddHistoryCommand(CLI::App& app, Context& ctx, Run& run);
void AddVerifyCommand(CLI::App& app, Context& ctx, Run& run);

// --codepage: "" leaves `page` empty; a name other than cp1252, cp950, cp936 is reported
// and gives false.
bool ParseCodePageOption(const std::string& name, std::optional<layout::CodePage>* page);

// A COD reader's status text ("MISSING name", "SHORT name") for a person.
std::string CodProblem(const std::string& status);

// Opens the link for a command; on failure reports it with the command's members (`fields`:
// what it was asked) and gives kLinkError.
bool OpenLinkOrReport(Context& ctx, int* status,
                      const nlohmann::json& fields = nlohmann::json::object());

}  // namespace tq780::cli
