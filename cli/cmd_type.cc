// tq780 type us|german|french|spanish: the keyboard type and its character table from the
// type's COD file, as the console's card reader configuration sends them.
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/early_end.h"
#include "cli/progress.h"
#include "cli/usage.h"
#include "cli/verdict_outcome.h"
#include "keyboard/data_files.h"
#include "keyboard/keyboard_types.h"
#include "keyboard/operations.h"
#include "protocol/numbers.h"

namespace tq780::cli {
namespace {

// Sends a keyboard type followed by its table of 128 characters, and words the outcome by how far
// the transfer got. SendType turns the name into a choice number, opens the link, reads the table
// and only then sends, so an unreadable table ends the command with nothing sent. The result is
// then sorted in a fixed order: stop, port failure, refused type, refused character, success. A
// name's position here plus one is its choice number, so the order of the names matters.
constexpr const char* kTypeNames[keyboard::kKeyboardTypeChoices] = {"us", "german", "french",
                                                                    "spanish"};

// "character 7F", "characters 00 to 4C".
std::string Characters(int first, int last) {
  if (first == last) return "character " + Hex2(first);
  return "characters " + Hex2(first) + " to " + Hex2(last);
}

int SendType(Context& ctx, const std::string& name) {
  // The search has no bound of its own: it relies on AddTypeCommand letting through only names
  // that are in kTypeNames. "french" ends it at choice 3.
  int choice = 1;
  while (kTypeNames[choice - 1] != name) ++choice;
  Outcome out;
  out.fields = {{"command", "type"}, {"type", name}};
  int status;
  if (!OpenLinkOrReport(ctx, &status, out.fields)) return status;
  keyboard::Session& session = ctx.session();
  std::string reason, problem;
  const std::string file = keyboard::KeyboardTypeFile(choice);
  keyboard::CodTable table{};
  if (!keyboard::ReadKeyboardTypeTable(choice, ctx.options.data,
                                       keyboard::DataFoldersFromEnvironment(), &table, &reason,
                                       &problem)) {
    out.status = kFileError;
    out.text = ctx.CodFileProblem(file, reason, problem) + "; nothing was sent";
    out.fields["codFile"] = ctx.DataPath(file);
    ctx.Report(out);
    return out.status;
  }
  EndEarly(session);
  constexpr int kFrames = 128;
  // The total counts 5 bytes for the type packet and 8 for each character's frame: 5 + 8 * 128 =
  // 1029.
  Progress progress(ProgressMode(ctx.options.quiet || ctx.options.json), kFrames, 5 + 8 * kFrames);
  const keyboard::TypeVerdict sent = keyboard::SendKeyboardType(
      session, keyboard::KeyboardTypeNumber(choice), table, [&](int character) {
        // Parts count from 1, while the byte figure is what precedes this character's frame:
        // character 0 is part 1 at byte 5, character 127 is part 128 at byte 1021.
        progress.Part(character + 1, "character " + Hex2(character),
                      5 + 8 * static_cast<std::size_t>(character));
      });
  progress.Finish();
  const keyboard::Verdict& v = sent.verdict;
  // A port failure is left to the next branch even if a stop was asked for, so a broken link is
  // reported as such.
  if (v.result != keyboard::Result::kPortError && session.stopped()) {
    const long acked = v.acknowledged;
    // The division counts whole frames only: 5 acknowledged bytes give 0 characters, 28 give 23 /
    // 8 = 2, and 29 give 3.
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
    // Only the status and text are taken over, so `out` keeps its command and type fields.
    const Outcome link = LinkFailure(ctx, v.portError);
    out.status = link.status;
    out.text = link.text;
  } else if (sent.typeRefused) {
    // The transfer ends at the byte given up on: no frame of the table follows.
    out.status = kRefused;
    out.text = "keyboard type " + name + ": not accepted by " + ctx.keyboard();
    if (v.gaveUp()) out.text += " (" + GaveUpWhy(v) + ")";
    out.text += "; the keyboard's type is unchanged and its table was not sent";
    out.fields["typeStored"] = false;
  } else if (!sent.ok()) {
    // The type packet was taken: the keyboard has the new type with the characters before the
    // refused one, and its old ones after.
    out.status = kRefused;
    // Failing at character 3 reports 00 to 02 as stored, 03 as not accepted and 04 to 7F as not
    // sent. Failing at 0 leaves no stored range to name, and failing at 127 leaves no unsent one.
    const int failed = sent.failedCharacter;
    out.text = "keyboard type " + name + ": stored on " + ctx.keyboard() + " with " +
               (failed == 0 ? std::string("none of its table")
                            : Characters(0, failed - 1) + " of its table") +
               "; character " + Hex2(failed) + " not accepted";
    if (v.gaveUp()) out.text += " (" + GaveUpWhy(v, TypeUnitPlace(v.at, v.byte)) + ")";
    if (failed + 1 < kFrames) out.text += "; " + Characters(failed + 1, kFrames - 1) + " not sent";
    out.fields["failedCharacter"] = failed;
    out.fields["typeStored"] = true;
  } else {
    out.text =
        "keyboard type " + name + " and its table (" + file + "): accepted by " + ctx.keyboard();
  }
  ctx.Report(out);
  return out.status;
}

}  // namespace

// Searching back from position 0 matches only at the start, so whatever follows the first word is
// ignored. Any other status gets the last text.
std::string CodProblem(const std::string& status) {
  if (status.rfind("MISSING", 0) == 0) return "no such file";
  if (status.rfind("SHORT", 0) == 0) return "fewer than 256 numbers";
  return "not a table of 256 numbers";
}

void AddTypeCommand(CLI::App& app, Context& ctx, Run& run) {
  auto name = std::make_shared<std::string>();
  CLI::App* sub = app.add_subcommand(
      "type", "Send the keyboard type and its character table (from the type's COD file)");
  sub->add_option("TYPE", *name, "the keyboard type")
      ->required()
      ->check(OneOf({"us", "german", "french", "spanish"}, "a keyboard type"));
  sub->callback([&ctx, &run, name] { run = [&ctx, name] { return SendType(ctx, *name); }; });
}

}  // namespace tq780::cli
