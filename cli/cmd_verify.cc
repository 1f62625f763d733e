// tq780 verify FILE [--keys LIST] [--timeout SECONDS] [--any-order] [--quiet-gap MS] [--card]:
// the keyboard checked key by key, or its card reader, against a layout.
#include <cmath>
#include <cstdio>
#include <memory>

#include "cli/commands.h"
#include "cli/key_list.h"
#include "cli/usage.h"
#include "cli/verify.h"
#include "cli/verify_card.h"
#include "protocol/stop_signals.h"

namespace tq780::cli {
namespace {

// Checks a keyboard's keys, or its card reader, against a layout file. The command line is parsed
// into this struct, and RunVerify later turns its texts into VerifyOptions and an optional key
// list. It goes from cheap to costly: usage errors first, then a plan made from the file, and the
// link is opened only once the plan is good. The numbers are kept as text so that RunVerify can
// quote a bad one in its message.
struct VerifyArgs {
  std::string file;
  std::string keys;
  bool keysGiven = false;
  std::string timeout;
  std::string quietGap;
  bool timeoutGiven = false;  // an empty --timeout is a mistake, not no end
  bool quietGapGiven = false;
  bool anyOrder = false;
  bool card = false;
};

// A number of seconds or milliseconds, at least `least`; false for anything else.
bool ParseNumber(const std::string& text, double least, double* value) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it can't use, so "5s" fails because `end` is not at the
  // terminator. Empty text would pass that test and needs its own, and "inf" and "nan" do parse,
  // hence isfinite. On failure `*value` is left as it was.
  if (text.empty() || *end != '\0' || !std::isfinite(v) || v < least) return false;
  *value = v;
  return true;
}

int RunVerify(Context& ctx, const VerifyArgs& args) {
  CatchStopSignals();
  // Without --keys this stays empty, which PlanVerify can tell apart from a list that was given.
  std::optional<std::vector<int>> keys;
  if (args.keysGiven) {
    std::string error;
    keys = ParseKeyList(args.keys, &error);
    if (!keys) {
      return ReportUsage("tq780 verify", error);
    }
  }
  VerifyOptions options;
  options.anyOrder = args.anyOrder;
  // Starts from the default, so that without --quiet-gap the rounding below gives the same value
  // back.
  double gap = static_cast<double>(options.quietGapMs);
  if (args.timeoutGiven && !ParseNumber(args.timeout, 0, &options.timeoutSeconds)) {
    return ReportUsage("tq780 verify",
                       "--timeout \"" + args.timeout + "\" is not a number of seconds");
  }
  if (args.quietGapGiven && !ParseNumber(args.quietGap, 1, &gap)) {
    return ReportUsage("tq780 verify",
                       "--quiet-gap \"" + args.quietGap + "\" is not a number of milliseconds");
  }
  // Fractions are rounded to the nearest whole millisecond, 1.5 to 2; the lower limit of 1 keeps a
  // given gap from becoming 0.
  options.quietGapMs = std::lround(gap);
  if (args.card) {
    // --timeout and --quiet-gap stay allowed with --card, as `options` is passed to VerifyCard
    // too.
    if (args.keysGiven || args.anyOrder) {
      return ReportUsage("tq780 verify",
                         "--card checks the card reader, not keys: leave out --keys and "
                         "--any-order");
    }
    const CardPlan card = PlanCard(ctx, args.file);
    if (!card.ok()) {
      ctx.Report(card.failure);
      return card.failure.status;
    }
    int status;
    if (!OpenLinkOrReport(ctx, &status)) return status;
    const Outcome out = VerifyCard(ctx, args.file, card, options);
    ctx.Report(out);
    return out.status;
  }
  const VerifyPlan plan = PlanVerify(args.file, keys, args.anyOrder);
  if (!plan.ok()) {
    // A plan can also fail over what was asked for; that is reported as a usage mistake, like the
    // checks above, and other failures go through Report.
    if (plan.failure.status == kUsage) {
      return ReportUsage("tq780 verify", plan.failure.text);
    }
    ctx.Report(plan.failure);
    return plan.failure.status;
  }
  int status;
  if (!OpenLinkOrReport(ctx, &status)) return status;
  const Outcome out = VerifyKeyboard(ctx, args.file, plan, options);
  ctx.Report(out);
  return out.status;
}

}  // namespace

void AddVerifyCommand(CLI::App& app, Context& ctx, Run& run) {
  auto args = std::make_shared<VerifyArgs>();
  CLI::App* sub = app.add_subcommand(
      "verify", "Check the keyboard key by key: press each key asked for, compared with FILE");
  sub->add_option("FILE", args->file, "the layout the keyboard was programmed with")->required();
  CLI::Option* keys = sub->add_option("--keys", args->keys, "only these keys, for example 1,8,15");
  CLI::Option* timeout =
      sub->add_option("--timeout", args->timeout, "end after this many seconds (default: no end)");
  sub->add_flag("--any-order", args->anyOrder,
                "press the keys in any order: each is known by the codes it sends");
  sub->add_flag("--card", args->card,
                "check the card reader instead: swipe a card, its tracks are checked against "
                "the layout's reader settings");
  CLI::Option* quietGap =
      sub->add_option("--quiet-gap", args->quietGap,
                      "milliseconds without a byte that end a key's codes (default 300)");
  // The counts are known only after parsing, so they are read in this callback and not while the
  // options are being added. They tell an option given as empty text from one left out.
  sub->callback([&ctx, &run, args, keys, timeout, quietGap] {
    args->keysGiven = keys->count() > 0;
    args->timeoutGiven = timeout->count() > 0;
    args->quietGapGiven = quietGap->count() > 0;
    run = [&ctx, args] { return RunVerify(ctx, *args); };
  });
}

}  // namespace tq780::cli
