// tq780 convert IN OUT: a layout from one of its files into another, chosen by the
// extensions; what the new format cannot hold is named in warning lines.
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "layout/files.h"

namespace tq780::cli {
namespace {

// Whether two names are one file (the same name, a hard link, a symbolic link to it).
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

int Convert(Context& ctx, const std::string& in, const std::string& outPath,
            const std::string& codepage) {
  std::optional<layout::CodePage> page;
  if (!ParseCodePageOption(codepage, &page)) return kUsage;
  Outcome out;
  out.fields = {{"command", "convert"}, {"file", in}, {"output", outPath}};
  if (!layout::FormatOfPath(outPath)) {
    out.status = kFileError;
    out.text = outPath + ": not a layout file by its name (.KEY, .bin or .toml)";
  } else if (SameFile(in, outPath)) {
    // Writing over the input would lose what the new form cannot hold: a text layout's
    // `text` and comments, a key table's labels in another code page.
    out.status = kFileError;
    out.text = outPath + ": the same file as " + in + "; nothing was written";
  } else if (const layout::ReadResult read = layout::ReadLayoutFile(in, page); !read.ok()) {
    out.status = kFileError;
    out.text = read.error;
  } else {
    const layout::WriteResult written = layout::WriteLayoutFile(outPath, read.layout, page);
    if (!written.ok()) {
      out.status = kFileError;
      out.text = written.error;
    } else {
      out.warnings = written.warnings;
      out.text = in + " written as " + outPath;
    }
  }
  ctx.Report(out);
  return out.status;
}

}  // namespace

void AddConvertCommand(CLI::App& app, Context& ctx, Run& run) {
  struct Args {
    std::string in, out, codepage;
  };
  auto args = std::make_shared<Args>();
  CLI::App* sub =
      app.add_subcommand("convert", "Write a layout in another format: .KEY, .bin, .toml");
  sub->add_option("IN", args->in, "the layout to read")->required();
  sub->add_option("OUT", args->out, "the file to write; its extension names the format")
      ->required();
  sub->add_option("--codepage", args->codepage,
                  "code page of a key table's labels: cp1252, cp950, cp936 (default: "
                  "TQ780_CODEPAGE, else cp1252 to read and the layout's own to write)");
  sub->callback([&ctx, &run, args] {
    run = [&ctx, args] { return Convert(ctx, args->in, args->out, args->codepage); };
  });
}

}  // namespace tq780::cli
