// tq780 legends LAYOUT -o FILE.pdf: the labels of a layout printed for the keycaps, as a PDF
// file. Drawn by the renderer module, with Qt on its offscreen platform, so it needs no
// display, and the other commands never load Qt.
#include <cmath>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "legends/make_legends.h"
#include "legends/module_loader.h"
#include "legends/paper.h"

namespace tq780::cli {
namespace {

// Takes a layout's labels to a PDF: the parsed options become one LegendsJob, RunLegendsModule
// does the drawing, and its result is turned into the exit status, the message and the JSON
// fields. The initial values here are the defaults of options left out. Sizes and paper are
// checked while the command line is parsed, so Legends uses them without checking again. The
// callback only stores the work in `run`; nothing is drawn during parsing.
struct Args {
  std::string layout, output, codepage, paper = "a4";
  double pitch = 19.0, inset = 1.5;
  bool skip_numbered = false;
};

// A size on paper. The message says what to give: CLI11's own names a range of 300 digits.
CLI::Validator Millimetres(bool zeroAllowed) {
  // CLI11 takes an empty string as accepted and any other text as the error to show.
  return CLI::Validator(
      [zeroAllowed](std::string& value) -> std::string {
        const std::string want = zeroAllowed ? "0 or more" : "above 0";
        try {
          std::size_t used = 0;
          const double mm = std::stod(value, &used);
          // std::stod stops at the first character it cannot use, so "19mm" gives 19 with used = 2
          // of 4 and is refused. It also reads "inf" and "nan", which isfinite keeps out. Text
          // without a number, or with one too large for a double, throws and ends in the same
          // message.
          if (used == value.size() && std::isfinite(mm) && (zeroAllowed ? mm >= 0 : mm > 0))
            return {};
        } catch (const std::exception&) {
        }
        return "give a size in millimetres " + want + ", such as " + (zeroAllowed ? "1.5" : "19");
      },
      "MM");
}

int Legends(Context& ctx, const Args& args) {
  std::optional<layout::CodePage> page;
  if (!ParseCodePageOption(args.codepage, &page)) return kUsage;
  legends::LegendsJob job{args.layout, args.output, page, {}};
  job.options.pitch_mm = args.pitch;
  job.options.inset_mm = args.inset;
  // CLI11 checks only values given on the command line, so the default "a4" must itself be a name
  // ParsePaper knows, or this dereferences an empty optional.
  job.options.paper = *legends::ParsePaper(args.paper);  // checked by the option
  job.options.skip_numbered = args.skip_numbered;
  const legends::LegendsDone done = legends::RunLegendsModule(job);

  Outcome out;
  out.fields = {{"command", "legends"}, {"file", args.layout}, {"output", args.output}};
  switch (done.fault) {
    case legends::LegendsDone::Fault::kNone: {
      const auto count = [](size_t n, const char* one) {
        return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
      };
      out.text = args.layout + ": " + count(done.pieces, "legend") + " on " +
                 count(done.pages, "page") + " written to " + args.output;
      out.fields["pieces"] = done.pieces;
      out.fields["pages"] = done.pages;
      out.warnings = done.warnings;
      break;
    }
    case legends::LegendsDone::Fault::kSheet:
      // A sheet fault exits as a usage error, a file fault as a file error; both pass on the
      // module's own message.
      out.status = kUsage;
      out.text = done.error;
      break;
    case legends::LegendsDone::Fault::kFile:
      out.status = kFileError;
      out.text = done.error;
      break;
  }
  ctx.Report(out);
  return out.status;
}

}  // namespace

void AddLegendsCommand(CLI::App& app, Context& ctx, Run& run) {
  auto args = std::make_shared<Args>();
  CLI::App* sub = app.add_subcommand(
      "legends", "Print a layout's key labels for the keycaps as a PDF file (.bin or .toml)");
  sub->add_option("LAYOUT", args->layout, "the layout: a key table (.bin) or a text layout (.toml)")
      ->required();
  sub->add_option("-o,--output", args->output, "the PDF file to write")->required();
  sub->add_option("--pitch", args->pitch, "one key of the keyboard, in mm (default 19.0)")
      ->check(Millimetres(false));
  sub->add_option("--inset", args->inset,
                  "taken off each side of a key for the paper under its cap, in mm (default 1.5)")
      ->check(Millimetres(true));
  sub->add_option("--paper", args->paper, "a4, letter, or WxH in mm such as 100x150 (default a4)")
      ->check([](const std::string& value) {
        return legends::ParsePaper(value) ? std::string() : "give a4, letter or WxH in millimetres";
      });
  sub->add_flag("--skip-numbered", args->skip_numbered,
                "leave out the keys whose label is only their number");
  sub->add_option("--codepage", args->codepage,
                  "code page of a key table's labels: cp1252, cp950, cp936 (default cp1252)");
  // The inner lambda holds its own share of args, which therefore outlives this function until
  // `run` is called. ctx is held by reference and must live as long.
  sub->callback([&ctx, &run, args] { run = [&ctx, args] { return Legends(ctx, *args); }; });
}

}  // namespace tq780::cli
