// tq780 show FILE: a layout in any of its three files as a table for a person, or with
// --json the same for a script.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "layout/files.h"
#include "layout/show.h"
#include "protocol/printable.h"

namespace tq780::cli {
namespace {

// The tool takes any name iconv knows; these are the ones of the three code pages a layout
// can name.
std::string LayoutCodePageAlias(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name == "BIG5" || name == "BIG-5") return "cp950";
  if (name == "GBK") return "cp936";
  if (name == "WINDOWS-1252") return "cp1252";
  return name;
}

int Show(Context& ctx, const std::string& file, const std::string& codepage) {
  std::optional<layout::CodePage> page;
  if (!ParseCodePageOption(codepage, &page)) return kUsage;
  const layout::ReadResult read = layout::ReadLayoutFile(file, page);
  Outcome out;
  out.fields = {{"command", "show"}, {"file", file}};
  if (!read.ok()) {
    out.status = kFileError;
    out.text = read.error;
    ctx.Report(out);
    return out.status;
  }
  int set = 0;
  for (int n = 1; n <= layout::kKeyCount; ++n) set += !layout::IsDefaultKey(read.layout.key(n), n);
  out.text = file + ": " + std::to_string(set) + (set == 1 ? " key" : " keys") + " set";
  if (ctx.options.json) {
    out.fields.update(layout::LayoutJson(read.layout));
    ctx.Report(out);
  } else {
    // The table is what was asked for, so --quiet does not hide it.
    std::fputs(layout::LayoutTable(read.layout).c_str(), stdout);
  }
  return kDone;
}

}  // namespace

bool ParseCodePageOption(const std::string& name, std::optional<layout::CodePage>* page) {
  if (!name.empty()) {
    *page = layout::LayoutCodePage(name);
    if (*page) return true;
    std::fprintf(stderr, "tq780: --codepage %s: give cp1252, cp950 or cp936\n",
                 Printable(name).c_str());
    return false;
  }
  // The tool's choice of code page holds here too, so that both read a file alike.
  const char* chosen = std::getenv("TQ780_CODEPAGE");
  if (!chosen || !*chosen) return true;
  *page = layout::LayoutCodePage(LayoutCodePageAlias(chosen));
  if (*page) return true;
  std::fprintf(stderr, "tq780: TQ780_CODEPAGE=%s: give cp1252, cp950 or cp936 (or --codepage)\n",
               Printable(chosen).c_str());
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
                  "code page of a key table's labels: cp1252 (default), cp950, cp936; over "
                  "TQ780_CODEPAGE");
  sub->callback(
      [&ctx, &run, args] { run = [&ctx, args] { return Show(ctx, args->file, args->codepage); }; });
}

}  // namespace tq780::cli
