// tq780, the suite's command line: programs keyboards without a screen, one command per
// call, for scripts and production lines.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/commands.h"
#include "cli/usage.h"
#include "protocol/stop_signals.h"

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
  AddVerifyCommand(app, ctx, run);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ExtrasError&) {
    return ReportExtras(app, app.remaining(true));
  } catch (const CLI::ParseError& e) {
    // --help and --version are successes; every other parse failure is a usage error.
    if (e.get_exit_code() == 0) return app.exit(e);
    return ReportParseError(app, e);
  }
  if (!run) return ReportExtras(app, {});
  std::string ignored;        // a bad configuration is reported by the commands that need a link
  ctx.ResolveLink(&ignored);  // every result names the link, also one that never reached it
  int status = ctx.ToldStatus(run());
  // Output that never arrived (a full disk, a closed pipe) is a failed write, not a success.
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "tq780: cannot write to standard output%s%s\n", errno ? ": " : "",
                 errno ? std::strerror(errno) : "");
    if (status == kDone) status = kFileError;
  }
  return status;
}
