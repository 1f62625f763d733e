// tq780 reset: the keyboard's reset command, as the console's test screen sends it.
#include "cli/commands.h"
#include "cli/early_end.h"
#include "keyboard/operations.h"

namespace tq780::cli {
namespace {

int SendReset(Context& ctx) {
  int status;
  if (!OpenLinkOrReport(ctx, &status, {{"command", "reset"}})) return status;
  keyboard::Session& session = ctx.session();
  EndEarly(session);
  Outcome out;
  out.fields = {{"command", "reset"}};
  if (StopAsked()) {  // before the byte: nothing is sent
    out = StoppedOutcome("reset: nothing was sent");
    out.fields["command"] = "reset";
    ctx.Report(out);
    return out.status;
  }
  const keyboard::Verdict v = keyboard::SendReset(session);
  if (v.result == keyboard::Result::kPortError) {
    out.status = kLinkError;
    out.text = "cannot open the link to " + ctx.keyboard() + ": " + v.portError;
  } else if (v.result == keyboard::Result::kStopped) {
    out = StoppedOutcome("reset: nothing was sent");
    out.fields["command"] = "reset";
    ctx.Report(out);
    return out.status;
  } else if (v.ok()) {
    out.text = "reset: accepted by " + ctx.keyboard();
  } else {
    out.status = kRefused;
    out.text = "reset: not accepted by " + ctx.keyboard();
  }
  out.fields["result"] = out.status == kDone ? "ok" : "failed";
  ctx.Report(out);
  return out.status;
}

}  // namespace

void AddResetCommand(CLI::App& app, Context& ctx, Run& run) {
  CLI::App* sub = app.add_subcommand("reset", "Send the keyboard its reset command");
  sub->callback([&ctx, &run] { run = [&ctx] { return SendReset(ctx); }; });
}

}  // namespace tq780::cli
