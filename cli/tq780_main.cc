// tq780, the suite's command line: programs keyboards without a screen, one command per
// call, for scripts and production lines.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/commands.h"
#include "protocol/stop_signals.h"

namespace tq780::cli {
namespace {

// "tq780 set" for the deepest command given on the line.
std::string CommandPath(const CLI::App* app) {
  std::string path = "tq780";
  for (const CLI::App* sub = app; !sub->get_subcommands().empty();) {
    sub = sub->get_subcommands().front();
    path += " " + sub->get_name();
  }
  return path;
}

const CLI::App* DeepestCommand(const CLI::App* app) {
  while (!app->get_subcommands().empty()) app = app->get_subcommands().front();
  return app;
}

std::string CommandNames(const CLI::App* app) {
  std::string names;
  for (const CLI::App* sub : app->get_subcommands([](const CLI::App*) { return true; }))
    names += (names.empty() ? "" : ", ") + sub->get_name();
  return names;
}

// A word that was not understood is named, with what would have been: a mistyped command
// must not read as a missing one.
int UsageError(const CLI::App& app, const std::vector<std::string>& extra) {
  const CLI::App* at = DeepestCommand(&app);
  const bool choosing = !at->get_subcommands([](const CLI::App*) { return true; }).empty();
  std::string text;
  if (extra.empty()) {
    text = choosing ? "give one of its commands: " + CommandNames(at) : "nothing to do";
  } else if (choosing) {
    text = "unknown command \"" + extra.front() + "\"; the commands are " + CommandNames(at);
  } else {
    text = "\"" + extra.front() + "\" was not expected";
  }
  std::fprintf(stderr, "%s: %s\nRun %s --help for more information.\n", CommandPath(&app).c_str(),
               text.c_str(), CommandPath(&app).c_str());
  return kUsage;
}

}  // namespace

}  // namespace tq780::cli

int main(int argc, char** argv) {
  // One stop policy for the process; the keyboard commands then catch the stop signals.
  tq780::InstallStopPolicy();
  using namespace tq780::cli;
  Context ctx;
  Run run;
  CLI::App app{"Programs the TQ780 keyboard from the command line.", "tq780"};
  app.set_version_flag("--version", "tq780 " TQ780_VERSION);
  app.require_subcommand(0, 1);  // a missing or unknown command is named below
  // Subcommands hand the options below on to here, so they stand before or after them.
  app.fallthrough();
  app.add_option("--link", ctx.options.link,
                 "the keyboard link: sim or serio:NAME (over TQ780_LINK)");
  app.add_option("--data", ctx.options.data,
                 "folder of the COD files and TQ780.KEY (default: the working folder, then "
                 "~/.local/share/tq780 and the installed data for the COD files)");
  app.add_flag("--json", ctx.options.json,
               "one JSON object per result on standard output (none for a usage error)");
  app.add_flag("--quiet", ctx.options.quiet,
               "no progress and no line on success; what was asked for and warnings stay");

  AddProgramCommand(app, ctx, run);
  AddSetCommand(app, ctx, run);
  AddTypeCommand(app, ctx, run);
  AddResetCommand(app, ctx, run);
  AddManufactureCommand(app, ctx, run);
  AddShowCommand(app, ctx, run);
  AddConvertCommand(app, ctx, run);
  AddLegendsCommand(app, ctx, run);
  AddDiffCommand(app, ctx, run);
  AddHistoryCommand(app, ctx, run);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ExtrasError&) {
    return UsageError(app, app.remaining(true));
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    // --help and --version are successes; every other parse failure is a usage error.
    return code == 0 ? kDone : kUsage;
  }
  if (!run) return UsageError(app, {});
  std::string ignored;        // a bad configuration is reported by the commands that need a link
  ctx.ResolveLink(&ignored);  // every result names the link, also one that never reached it
  int status = run();
  // Output that never arrived (a full disk, a closed pipe) is a failed write, not a success.
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "tq780: cannot write to standard output%s%s\n", errno ? ": " : "",
                 errno ? std::strerror(errno) : "");
    if (status == kDone) status = kFileError;
  }
  return status;
}
