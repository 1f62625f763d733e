#include "cli/program_plan.h"

#include <filesystem>

#include "cli/early_end.h"
#include "layout/diff.h"

namespace tq780::cli {
namespace {

// The keyboard in a message's first words: "serio0", "the simulated keyboard".
std::string KeyboardSubject(Context& ctx) {
  return ctx.linkIsReal() ? ctx.linkName() : "the " + ctx.linkName();
}

std::vector<std::string> NamedSettings(const layout::Settings& s) {
  std::vector<std::string> names;
  if (s.buzzer) names.push_back("buzzer");
  if (s.delay) names.push_back("delay");
  if (s.msr_sentinels) names.push_back("msr-sentinels");
  if (s.msr_cr) names.push_back("msr-cr");
  if (s.type) names.push_back("type");
  return names;
}

}  // namespace

std::vector<int> StepKeys(const std::vector<layout::KeyDownload>& steps) {
  std::vector<int> keys;
  for (const auto& step : steps) keys.push_back(step.key);
  return keys;
}

LedgerPlan PlanDownload(Context& ctx, const LedgerFlags& flags, const layout::Layout& layout,
                        const std::vector<layout::KeyDownload>& steps) {
  LedgerPlan plan;
  plan.sha256 = GivenHash(layout.settings, steps);
  plan.settings = layout.settings;
  plan.steps = steps;
  if (flags.repeat) return plan;  // every keyboard of a station is a new one
  plan.before = ReadLinkRecord(plan.ledger, ctx.linkValue());
  for (const std::string& d : plan.before.damaged)
    plan.warnings.push_back("ledger: " + d + "; the line is skipped");
  const auto& last = plan.before.last;
  if (flags.onlyChanged) {
    ChangedPart part = OnlyChanged(plan.before.layout, layout, steps);
    plan.settings = part.settings;
    plan.steps = std::move(part.keys);
  }
  const bool same = last && last->ok() && last->sha256 == plan.sha256;
  const bool nothing =
      flags.onlyChanged && plan.steps.empty() && NamedSettings(plan.settings).empty();
  if ((flags.ifChanged && same) || nothing) {
    Outcome out;
    out.text = KeyboardSubject(ctx) + " already has this layout (ledger, " +
               (last ? last->time : std::string("?")) + ")";
    out.fields = {{"command", "program"},
                  {"file", flags.file},
                  {"keys", 0},
                  {"changed", false},
                  {"sha256", plan.sha256}};
    if (last) out.fields["ledgerTime"] = last->time;
    plan.done = out;
  }
  return plan;
}

// What would go, and how it differs from what the keyboard was given last, when the ledger
// knows that.
Outcome DryRun(Context& ctx, const LedgerFlags& flags, const layout::Layout& layout,
               const LedgerPlan& plan) {
  const std::vector<int> keys = StepKeys(plan.steps);
  const std::vector<std::string> settings = NamedSettings(plan.settings);
  Outcome out;
  out.fields = {{"command", "program"},  {"file", flags.file},   {"dryRun", true},
                {"keys", keys.size()},   {"keysToSend", keys},   {"settingsToSend", settings},
                {"changed", !plan.done}, {"sha256", plan.sha256}};
  if (plan.before.layout) {
    out.fields["changes"] = layout::DiffLines(layout::DiffLayouts(*plan.before.layout, layout));
  } else {
    out.fields["changes"] = nullptr;
  }
  if (plan.done) {
    out.text = plan.done->text + "; nothing would be sent";
    return out;
  }
  std::string what;
  if (!settings.empty()) {
    what = "settings";
    for (const auto& name : settings) what += " " + name;
  }
  if (!keys.empty())
    what += std::string(what.empty() ? "" : ", ") + (keys.size() == 1 ? "key " : "keys ") +
            KeyRanges(keys);
  out.text = flags.file + ": would send " + what + " to " + ctx.keyboard();
  return out;
}

void RecordOutcome(Context& ctx, const LedgerFlags& flags, const layout::Layout& layout,
                   const LedgerPlan& plan, Outcome* out) {
  if (out->status == kLinkError || out->status == kUsage) return;
  Download download;
  download.link = ctx.linkValue();
  // Absolute, so that the ledger says which file it was wherever it is read from.
  std::error_code failed;
  const std::filesystem::path file = std::filesystem::absolute(flags.file, failed);
  download.file = failed ? flags.file : file.string();
  download.sha256 = plan.sha256;
  download.verdict = out->status == kDone ? "ok" : out->text;
  download.layout = &layout;
  download.keys = StepKeys(plan.steps);
  // With --only-changed the keys left out held their codes already.
  download.everyKey = !flags.keysGiven;
  // In station mode `before` is empty: what one keyboard held says nothing of the next.
  for (auto& w : RecordDownload(plan.ledger, download, plan.before)) out->warnings.push_back(w);
  out->fields["changed"] = true;
  out->fields["sha256"] = plan.sha256;
}

}  // namespace tq780::cli
