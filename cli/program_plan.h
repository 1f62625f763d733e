// How `tq780 program` uses the ledger: what --if-changed and --only-changed leave to send,
// what --dry-run says, and the entry a download leaves.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/context.h"
#include "cli/program_ledger.h"
#include "keyboard/ledger.h"
#include "layout/download.h"
#include "layout/layout.h"

namespace tq780::cli {

struct LedgerFlags {
  bool ifChanged = false;    // nothing when the ledger says the keyboard has it
  bool onlyChanged = false;  // only what differs from what the ledger says it has
  bool dryRun = false;       // say what would be sent, send nothing
  // From the rest of the command line.
  std::string file;
  bool keysGiven = false;
  bool repeat = false;  // station mode: each keyboard is a new one
};

// A download as the ledger shapes it: what is sent of the layout's settings and keys, or the
// result at once when nothing needs to go.
struct LedgerPlan {
  keyboard::Ledger ledger{keyboard::Ledger::DefaultFolder()};
  LinkRecord before;
  std::string sha256;  // of the layout's settings and `steps` as given
  layout::Settings settings;
  std::vector<layout::KeyDownload> steps;
  std::optional<Outcome> done;        // the keyboard has it already
  std::vector<std::string> warnings;  // damaged ledger lines
};

// The keys of the steps, in their order.
std::vector<int> StepKeys(const std::vector<layout::KeyDownload>& steps);

// `steps` are the keys the command line gives (every key, or --keys).
LedgerPlan PlanDownload(Context& ctx, const LedgerFlags& flags, const layout::Layout& layout,
                        const std::vector<layout::KeyDownload>& steps);

// What --dry-run reports.
Outcome DryRun(Context& ctx, const LedgerFlags& flags, const layout::Layout& layout,
               const LedgerPlan& plan);

// The ledger's entry of a download that reached the keyboard, or may have; its warnings
// and "changed" go into `out`.
void RecordOutcome(Context& ctx, const LedgerFlags& flags, const layout::Layout& layout,
                   const LedgerPlan& plan, Outcome* out);

}  // namespace tq780::cli
