// Usage errors of tq780, in git's manner: the command, what was wrong in plain words, and
// a "did you mean" for a slip; then where the command's usage is.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace tq780::cli {

// Prints "tq780 set delay: 99 is not in 0..63" and the line naming the command's --help;
// gives the usage status.
int ReportUsage(const std::string& command, const std::string& text);

// A line the parser did not take: `extra` is what was left over (empty when no command was
// given at all).
int ReportExtras(const CLI::App& app, const std::vector<std::string>& extra);

// A value that must be one of `names` ("{on,off}" in the help): any other is named with what
// it is not ("a keyboard type") and the name it was likely meant to be.
CLI::Validator OneOf(std::vector<std::string> names, std::string what);

// Any other failed parse (--help and --version are not failures).
int ReportParseError(const CLI::App& app, const CLI::ParseError& error);

}  // namespace tq780::cli
