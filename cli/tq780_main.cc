// tq780, the suite's command line: programs keyboards without a screen, one command per
// call, for scripts and production lines.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/commands.h"

namespace tq780::cli {

bool OpenLinkOrReport(Context& ctx, int* status) {
  std::string error;
  if (ctx.OpenLink(&error)) return true;
  Outcome out;
  out.status = kLinkError;
  out.text = "cannot open the link: " + error;
  out.fields = {{"result", "failed"}};
  ctx.Report(out);
  *status = kLinkError;
  return false;
}

}  // namespace tq780::cli

int main(int argc, char** argv) {
  using namespace tq780::cli;
  Context ctx;
  Run run;
  CLI::App app{"Programs the TQ780 keyboard from the command line.", "tq780"};
  app.set_version_flag("--version", "tq780 " TQ780_VERSION);
  app.require_subcommand(1);
  // Subcommands hand the options below on to here, so they stand before or after them.
  app.fallthrough();
  app.add_option("--link", ctx.options.link,
                 "the keyboard link: sim or serio:NAME (over TQ780_LINK)");
  app.add_option("--data", ctx.options.data,
                 "folder of the COD files and TQ780.KEY (default: the working folder, then "
                 "~/.local/share/tq780 and the installed data for the COD files)");
  app.add_flag("--json", ctx.options.json, "one JSON object per result on standard output");
  app.add_flag("--quiet", ctx.options.quiet, "no progress and no lines on success");

  AddProgramCommand(app, ctx, run);
  AddSetCommand(app, ctx, run);
  AddTypeCommand(app, ctx, run);
  AddResetCommand(app, ctx, run);
  AddManufactureCommand(app, ctx, run);
  AddShowCommand(app, ctx, run);
  AddConvertCommand(app, ctx, run);
  AddLegendsCommand(app, ctx, run);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    // --help and --version are successes; every other parse failure is a usage error.
    return code == 0 ? kDone : kUsage;
  }
  if (!run) return kUsage;
  std::string ignored;        // a bad configuration is reported by the commands that need a link
  ctx.ResolveLink(&ignored);  // every result names the link, also one that never reached it
  return run();
}
