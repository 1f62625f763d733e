// tq780 diff A B: how two layouts differ, whatever their formats: one line per setting and
// per key that differs. Exit 0 the same, 1 they differ, 3 a file cannot be read.
#include <cstdio>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "layout/diff.h"
#include "layout/files.h"
#include "protocol/printable.h"

namespace tq780::cli {
namespace {

int Diff(Context& ctx, const std::string& a, const std::string& b, const std::string& codepage) {
  std::optional<layout::CodePage> page;
  if (!ParseCodePageOption(codepage, &page)) return kUsage;
  Outcome out;
  out.fields = {{"command", "diff"}, {"files", {a, b}}};
  layout::ReadResult first = layout::ReadLayoutFile(a, page);
  layout::ReadResult second = first.ok() ? layout::ReadLayoutFile(b, page) : layout::ReadResult{};
  if (!first.ok() || !second.ok()) {
    out.status = kFileError;
    out.text = first.ok() ? second.error : first.error;
    ctx.Report(out);
    return out.status;
  }
  const layout::LayoutDiff diff = layout::DiffLayouts(first.layout, second.layout);
  const std::size_t keys = diff.keys.size();
  const std::size_t settings = diff.settings.size();
  if (diff.same()) {
    out.text = a + " and " + b + " give the same layout";
  } else {
    out.status = kRefused;
    out.fields["result"] = "differ";
    std::string counts;
    if (settings) counts = std::to_string(settings) + (settings == 1 ? " setting" : " settings");
    if (keys) {
      counts += std::string(counts.empty() ? "" : " and ") + std::to_string(keys) +
                (keys == 1 ? " key" : " keys");
    }
    out.text = a + " and " + b + " differ: " + counts;
  }
  out.fields.update(layout::DiffJson(diff));
  if (!ctx.options.json) {
    // The lines are what was asked for, on standard output as diff(1) has them.
    // Labels and file names are the files' own text: made safe to print.
    for (const std::string& line : layout::DiffLines(diff))
      std::printf("%s\n", PrintableMessage(line).c_str());
    if (!diff.same()) {
      if (!ctx.options.quiet) std::printf("%s\n", PrintableMessage(out.text).c_str());
      return out.status;
    }
  }
  ctx.Report(out);
  return out.status;
}

}  // namespace

void AddDiffCommand(CLI::App& app, Context& ctx, Run& run) {
  struct Args {
    std::string a, b, codepage;
  };
  auto args = std::make_shared<Args>();
  CLI::App* sub = app.add_subcommand(
      "diff", "Compare two layouts of any formats: each setting and key that differs");
  sub->add_option("A", args->a, "a layout file (.KEY, .bin or .toml)")->required();
  sub->add_option("B", args->b, "the layout file to compare it with")->required();
  sub->add_option("--codepage", args->codepage,
                  "code page of a key table's labels: cp1252 (default), cp950, cp936; over "
                  "TQ780_CODEPAGE");
  sub->callback([&ctx, &run, args] {
    run = [&ctx, args] { return Diff(ctx, args->a, args->b, args->codepage); };
  });
}

}  // namespace tq780::cli
