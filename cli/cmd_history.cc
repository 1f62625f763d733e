// tq780 history [--link L]: the ledger's downloads, oldest first; with --link only those to
// that link; with --json one object whose "entries" are the ledger's lines.
#include <cstdio>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/early_end.h"
#include "keyboard/ledger.h"
#include "protocol/printable.h"

namespace tq780::cli {
namespace {

std::string KeysText(const std::vector<int>& keys) {
  if (keys.empty()) return "no keys";
  return (keys.size() == 1 ? "key " : "keys ") + KeyRanges(keys);
}

int History(Context& ctx) {
  const keyboard::Ledger ledger(keyboard::Ledger::DefaultFolder());
  const keyboard::LedgerRead read = ledger.Read();
  Outcome out;
  out.fields = {{"command", "history"}, {"ledger", ledger.path()}};
  for (const std::string& d : read.damaged) out.warnings.push_back(d + "; the line is skipped");
  if (!read.error.empty()) {
    out.status = kFileError;
    out.text = read.error;
    ctx.Report(out);
    return out.status;
  }
  // The global --link names the link asked about; without it every link is listed.
  const std::string& link = ctx.options.link;
  nlohmann::json entries = nlohmann::json::array();
  std::size_t shown = 0;
  for (const keyboard::LedgerEntry& e : read.entries) {
    if (!link.empty() && e.link != link && e.link != "serio:" + link) continue;
    ++shown;
    entries.push_back({{"time", e.time},
                       {"host", e.host},
                       {"link", e.link},
                       {"program", e.program},
                       {"file", e.file},
                       {"sha256", e.sha256},
                       {"keys", e.keys},
                       {"verdict", e.verdict}});
    if (ctx.options.json) continue;
    // The ledger is a file anybody may have edited: its texts are made safe to print.
    const std::string file = e.file.empty() ? "-" : e.file;
    const std::string verdict = e.ok() ? "ok" : "FAILED: " + e.verdict;
    std::printf("%s  %s  %s  %s  %s  %s  %s  %s\n", Printable(e.time).c_str(),
                Printable(e.host).c_str(), Printable(e.link).c_str(), Printable(e.program).c_str(),
                Printable(file).c_str(), Printable(e.sha256.substr(0, 12)).c_str(),
                KeysText(e.keys).c_str(), Printable(verdict).c_str());
  }
  out.fields["entries"] = entries;
  out.text = std::to_string(shown) + (shown == 1 ? " download" : " downloads") + " in " +
             ledger.path() + (link.empty() ? "" : " to " + link);
  ctx.Report(out);
  return out.status;
}

}  // namespace

void AddHistoryCommand(CLI::App& app, Context& ctx, Run& run) {
  app.add_subcommand("history",
                     "Print the ledger of downloads (with --link, those to that link only)")
      ->callback([&ctx, &run] { run = [&ctx] { return History(ctx); }; });
}

}  // namespace tq780::cli
