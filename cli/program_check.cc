/*
 * Plans the check of a programmed keyboard from the layout file, then runs the download and the
 * check as one command with one outcome. The plan is passed in ready, so the check needs no second
 * planning.
 */
#include "cli/program_check.h"

#include <cstdio>

#include "cli/key_list.h"
#include "cli/usage.h"
#include "keyboard/session.h"

namespace tq780::cli {

// An empty return means that the failure is already reported and `status` set. In ProgramAndCheck
// an empty `check` means something else: download only.
std::optional<ProgramCheck> PlanProgramCheck(Context& ctx, const std::string& file,
                                             const std::string& keys, bool keysGiven, int* status) {
  std::optional<std::vector<int>> only;
  if (keysGiven) {
    std::string error;
    only = ParseKeyList(keys, &error);  // checked by the download already
  }
  ProgramCheck check{PlanVerify(file, only, false), {}};
  if (check.plan.ok()) return check;
  const Outcome& failure = check.plan.failure;
  if (failure.status == kUsage) {
    *status = ReportUsage("tq780 program", "--verify: " + failure.text);
  } else {
    ctx.Report(failure);
    *status = failure.status;
  }
  return std::nullopt;
}

Outcome ProgramAndCheck(Context& ctx, const std::string& file,
                        const std::optional<ProgramCheck>& check,
                        const std::function<Outcome()>& download) {
  if (!check) return download();
  // No other program gets the keyboard between its download and its check.
  keyboard::Hold hold(ctx.session());
  Outcome out = download();
  // A failed or stopped download is told as it is, without a check.
  if (out.status != kDone) return out;
  const Outcome checked = VerifyKeyboard(ctx, file, check->plan, check->options);
  out.fields["verified"] = checked.status == kDone;
  // The lists default to empty, so these members are present even when the check ended without
  // them.
  for (const char* member : {"wrong", "not_pressed", "unknown"})
    out.fields[member] = checked.fields.value(member, nlohmann::json::array());
  if (checked.status == kDone) {
    out.text += ", every key checked right";
  } else {
    out.status = checked.status;
    // Set here because ResultJson keeps a "result" it finds instead of naming one from the status.
    out.fields["result"] = "failed";
    out.text = "programmed, but the check failed: " + checked.text;
  }
  return out;
}

}  // namespace tq780::cli
