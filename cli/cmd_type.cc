// tq780 type us|german|french|spanish: the keyboard type and its character table from the
// type's COD file, as the console's card reader configuration sends them.
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/early_end.h"
#include "cli/progress.h"
#include "cli/verdict_outcome.h"
#include "keyboard/data_files.h"
#include "keyboard/keyboard_types.h"
#include "keyboard/operations.h"
#include "protocol/numbers.h"

namespace tq780::cli {
namespace {

constexpr const char* kTypeNames[keyboard::kKeyboardTypeChoices] = {"us", "german", "french",
                                                                    "spanish"};

int SendType(Context& ctx, const std::string& name) {
  int choice = 1;
  while (kTypeNames[choice - 1] != name) ++choice;
  Outcome out;
  out.fields = {{"command", "type"}, {"type", name}};
  int status;
  if (!OpenLinkOrReport(ctx, &status)) return status;
  keyboard::Session& session = ctx.session();
  std::string reason, problem;
  const std::string file = keyboard::KeyboardTypeFile(choice);
  keyboard::CodTable table{};
  if (!keyboard::ReadKeyboardTypeTable(choice, ctx.options.data,
                                       keyboard::DataFoldersFromEnvironment(), &table, &reason,
                                       &problem)) {
    out.status = kFileError;
    out.text = ctx.CodFileProblem(file, reason, problem) + "; nothing was sent";
    out.fields["file"] = ctx.DataPath(file);
    ctx.Report(out);
    return out.status;
  }
  EndEarly(session);
  constexpr int kFrames = 128;
  Progress progress(ProgressMode(ctx.options.quiet || ctx.options.json), kFrames, 5 + 8 * kFrames);
  const keyboard::TypeVerdict sent = keyboard::SendKeyboardType(
      session, keyboard::KeyboardTypeNumber(choice), table, [&](int character) {
        progress.Part(character + 1, "character " + Hex2(character),
                      5 + 8 * static_cast<std::size_t>(character));
      });
  progress.Finish();
  const keyboard::Verdict& v = sent.verdict;
  if (v.result != keyboard::Result::kPortError && session.stopped()) {
    const long acked = v.acknowledged;
    std::string what = acked < 5 ? "nothing was sent"
                                 : "the keyboard type and " + std::to_string((acked - 5) / 8) +
                                       " of the 128 characters of its table were sent";
    Outcome stopped = StoppedOutcome("keyboard type " + name + ": " + what);
    stopped.fields["command"] = "type";
    stopped.fields["type"] = name;
    ctx.Report(stopped);
    return stopped.status;
  }
  if (v.result == keyboard::Result::kPortError) {
    const Outcome link = LinkFailure(ctx, v.portError);
    out.status = link.status;
    out.text = link.text;
  } else if (sent.typeRefused) {
    out.status = kRefused;
    out.text = "keyboard type " + name + ": not accepted by " + ctx.keyboard();
    if (v.gaveUp()) out.text += " (" + GaveUpWhy(v) + ")";
    out.text += "; the table was not sent";
  } else if (!sent.ok()) {
    out.status = kRefused;
    out.text = "keyboard type " + name + ": character " + Hex2(sent.failedCharacter) +
               " of the table not accepted by " + ctx.keyboard();
    if (v.gaveUp()) out.text += " (" + GaveUpWhy(v, TypeUnitPlace(v.at, v.byte)) + ")";
    out.fields["failedCharacter"] = sent.failedCharacter;
  } else {
    out.text =
        "keyboard type " + name + " and its table (" + file + "): accepted by " + ctx.keyboard();
  }
  ctx.Report(out);
  return out.status;
}

}  // namespace

std::string CodProblem(const std::string& status) {
  if (status.rfind("MISSING", 0) == 0) return "no such file";
  if (status.rfind("SHORT", 0) == 0) return "fewer than 256 numbers";
  return "not a table of 256 numbers";
}

void AddTypeCommand(CLI::App& app, Context& ctx, Run& run) {
  auto name = std::make_shared<std::string>();
  CLI::App* sub = app.add_subcommand(
      "type", "Send the keyboard type and its character table (from the type's COD file)");
  sub->add_option("TYPE", *name, "us, german, french or spanish")
      ->required()
      ->check(CLI::IsMember({"us", "german", "french", "spanish"}));
  sub->callback([&ctx, &run, name] { run = [&ctx, name] { return SendType(ctx, *name); }; });
}

}  // namespace tq780::cli
