// tq780 reset: the keyboard's reset command, as the console's test screen sends it.
#include "cli/commands.h"
#include "cli/early_end.h"
#include "cli/verdict_outcome.h"
#include "keyboard/operations.h"

namespace tq780::cli {
namespace {

int SendReset(Context& ctx) {
  int status;
  if (!OpenLinkOrReport(ctx, &status, {{"command", "reset"}})) return status;
  keyboard::Session& session = ctx.session();
  EndEarly(session);  // a stop asked for before the byte sends nothing
  Outcome out = UnitOutcome(ctx, keyboard::SendReset(session), "reset");
  out.fields["command"] = "reset";
  ctx.Report(out);
  return out.status;
}

}  // namespace

void AddResetCommand(CLI::App& app, Context& ctx, Run& run) {
  CLI::App* sub = app.add_subcommand("reset", "Send the keyboard its reset command");
  sub->callback([&ctx, &run] { run = [&ctx] { return SendReset(ctx); }; });
}

}  // namespace tq780::cli
