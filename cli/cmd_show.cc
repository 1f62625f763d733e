// tq780 show FILE: a layout in any of its three files as a table for a person, or with
// --json the same for a script.
#include <cstdio>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "layout/files.h"
#include "layout/show.h"

namespace tq780::cli {
namespace {

int Show(Context& ctx, const std::string& file, const std::string& codepage) {
  std::optional<layout::CodePage> page;
  if (!ParseCodePageOption(codepage, &page)) return kUsage;
  const layout::ReadResult read = layout::ReadLayoutFile(file, page);
  if (!read.ok()) {
    Outcome out;
    out.status = kFileError;
    out.text = read.error;
    out.fields = {{"command", "show"}, {"file", file}, {"result", "failed"}};
    ctx.Report(out);
    return out.status;
  }
  if (ctx.options.json) {
    nlohmann::json j = layout::LayoutJson(read.layout);
    j["file"] = file;
    std::printf("%s\n", j.dump().c_str());
  } else {
    std::fputs(layout::LayoutTable(read.layout).c_str(), stdout);
  }
  return kDone;
}

}  // namespace

bool ParseCodePageOption(const std::string& name, std::optional<layout::CodePage>* page) {
  if (name.empty()) return true;
  *page = layout::LayoutCodePage(name);
  if (*page) return true;
  std::fprintf(stderr, "tq780: --codepage %s: give cp1252, cp950 or cp936\n", name.c_str());
  return false;
}

void AddShowCommand(CLI::App& app, Context& ctx, Run& run) {
  struct Args {
    std::string file, codepage;
  };
  auto args = std::make_shared<Args>();
  CLI::App* sub = app.add_subcommand(
      "show", "Print a layout (.KEY, .bin or .toml): key, label, block, codes, stroke names");
  sub->add_option("FILE", args->file, "the layout file")->required();
  sub->add_option("--codepage", args->codepage,
                  "code page of a key table's labels: cp1252 (default), cp950, cp936");
  sub->callback(
      [&ctx, &run, args] { run = [&ctx, args] { return Show(ctx, args->file, args->codepage); }; });
}

}  // namespace tq780::cli
