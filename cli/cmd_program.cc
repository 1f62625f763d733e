// tq780 program FILE [--keys LIST] [--repeat [--plug-in-only] [--log FILE]]: downloads a layout. A
// console key map (.KEY) goes as the console's download of all keys does, a key table (.bin) or a
// text layout (.toml) as the tool's Download does.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/early_end.h"
#include "cli/key_list.h"
#include "cli/layout_download.h"
#include "cli/program_plan.h"
#include "cli/progress.h"
#include "cli/station.h"
#include "control/port_driver.h"
#include "keyboard/keyboard_types.h"
#include "keyboard/operations.h"
#include "layout/files.h"
#include "layout/key_map_file.h"
#include "lnkdrv/lnkdrv.h"
#include "protocol/frames.h"
#include "protocol/printable.h"
#include "protocol/stop_signals.h"

namespace tq780::cli {
namespace {

struct ProgramArgs {
  std::string file;
  std::string keys;
  bool keysGiven = false;  // an empty --keys is a mistake, not every key
  bool repeat = false;
  bool plugInOnly = false;  // station mode without an operator: only keyboards plugged in
  std::string log;
  LedgerFlags ledger;  // --if-changed, --only-changed, --dry-run
};

// The ledger flags with what of the rest of the line they depend on.
LedgerFlags Flags(const ProgramArgs& args) {
  LedgerFlags flags = args.ledger;
  flags.file = args.file;
  flags.keysGiven = args.keysGiven;
  flags.repeat = args.repeat;
  return flags;
}

Outcome FileFailure(const std::string& file, const std::string& why) {
  Outcome out;
  out.status = kFileError;
  out.text = file + ": " + why;
  out.fields = {{"command", "program"}, {"file", file}, {"result", "failed"}};
  return out;
}

// A key of the key map's file: its code count (cut to 64) and its codes.
int KeyCount(const layout::KeyMapImage& image, int key) {
  const auto at = static_cast<std::size_t>((key - 1) * layout::kKeyMapRecordSize);
  return std::min<int>(image[at], kMaxCodes);
}

Bytes KeyPackets(const layout::KeyMapImage& image, int key) {
  const auto at = static_cast<std::size_t>((key - 1) * layout::kKeyMapRecordSize);
  std::array<std::int16_t, kMaxCodes> codes{};
  for (std::size_t j = 0; j < codes.size(); ++j) codes[j] = image[at + 1 + j];
  return MakeKeyCodePackets(key, codes, KeyCount(image, key), EndRule::kConsole);
}

std::size_t KeyMapBytes(const layout::KeyMapImage& image, const std::vector<int>& keys) {
  std::size_t bytes = 0;
  for (const int key : keys) {
    bytes +=
        5u * static_cast<std::size_t>(KeyCodePacketCount(KeyCount(image, key), EndRule::kConsole));
  }
  return bytes;
}

// What a download stopped by a signal did: the keys before `stoppedAt` (an index into
// `keys`; its size when every key went) were sent, the others not.
Outcome StoppedDownload(Context& ctx, const std::string& file, const std::vector<int>& keys,
                        std::size_t stoppedAt) {
  const std::vector<int> sent(keys.begin(), keys.begin() + static_cast<long>(stoppedAt));
  const std::vector<int> rest(keys.begin() + static_cast<long>(stoppedAt), keys.end());
  std::string what = file + ": ";
  what += sent.empty() ? "no key was sent to " + ctx.keyboard()
                       : (sent.size() == 1 ? "key " : "keys ") + KeyRanges(sent) + " sent to " +
                             ctx.keyboard();
  if (!rest.empty())
    what += "; " + std::string(rest.size() == 1 ? "key " : "keys ") + KeyRanges(rest) + " not sent";
  Outcome out = StoppedOutcome(what);
  out.fields["command"] = "program";
  out.fields["file"] = file;
  out.fields["keysSent"] = sent;
  out.fields["keysNotSent"] = rest;
  return out;
}

// The result of one keyboard's download, whatever file it came from. `why` says how the
// failed key was refused, when that is known.
Outcome ProgramOutcome(Context& ctx, const std::string& file, std::size_t keys,
                       const std::optional<std::string>& linkError,
                       const std::string& failedSetting, int failedKey,
                       const std::string& why = "") {
  Outcome out;
  out.fields = {{"command", "program"}, {"file", file}, {"keys", keys}};
  if (linkError) {
    out.status = kLinkError;
    out.text = "cannot open the link to " + ctx.keyboard() + ": " + ctx.DriverError(*linkError);
  } else if (!failedSetting.empty()) {
    out.status = kRefused;
    out.fields["failedSetting"] = failedSetting;
    out.text = file + ": setting " + failedSetting + " not accepted by " + ctx.keyboard() +
               "; no key was sent";
  } else if (failedKey != 0) {
    out.status = kRefused;
    out.fields["failedKey"] = failedKey;
    out.text = file + ": key " + std::to_string(failedKey) + " not accepted by " + ctx.keyboard() +
               (why.empty() ? "" : " (" + why + ")") + "; the keys after it were not sent";
  } else {
    out.text = file + ": " + std::to_string(keys) + (keys == 1 ? " key" : " keys") +
               " programmed on " + ctx.keyboard();
  }
  out.fields["result"] = out.status == kDone ? "ok" : "failed";
  return out;
}

// One keyboard: the key map of the file, as the console's download sends it.
Outcome ProgramKeyMap(Context& ctx, const std::string& file, const layout::KeyMapImage& image,
                      const std::vector<int>& keys) {
  keyboard::Session& session = ctx.session();
  EndEarly(session);
  session.Resume();  // each keyboard of station mode starts afresh
  Progress progress(ProgressMode(ctx.options.quiet || ctx.options.json),
                    static_cast<int>(keys.size()), KeyMapBytes(image, keys));
  int n = 0;
  std::size_t sent = 0, before = 0;
  keyboard::KeyDownloadSteps steps;
  steps.packets = [&image](int key) { return KeyPackets(image, key); };
  steps.beforeKey = [&](int key) {
    progress.Key(++n, sent);
    before = sent;
    sent += KeyMapBytes(image, {key});
  };
  const keyboard::KeysVerdict result = keyboard::SendKeyCodes(session, keys, steps);
  progress.Finish();
  const keyboard::Verdict& v = result.verdict;
  const bool portOpened = v.result != keyboard::Result::kPortError;
  if (portOpened && session.stopped()) {
    const auto at = std::find(keys.begin(), keys.end(), result.failedKey) - keys.begin();
    return StoppedDownload(ctx, file, keys, static_cast<std::size_t>(at));
  }
  std::string why;
  if (v.gaveUp())
    why = PacketByte(v.at - static_cast<long>(before), v.byte) + " never acknowledged";
  return ProgramOutcome(ctx, file, keys.size(),
                        portOpened ? std::nullopt : std::optional(v.portError), "",
                        result.failedKey, why);
}

// The keys of a download as one unit on the keyboard, as the tool holds it: no other program
// gets in between them or switches the mouse port on in the middle.
KeysHold HeldKeys() {
  KeysHold hold;
  hold.take = [](std::string* why) {
    if (LNK_Hold() != 0) return true;
    *why = LNK_LastError();
    return false;
  };
  hold.release = [] { LNK_Unhold(); };
  return hold;
}

Outcome ProgramLayout(Context& ctx, const std::string& file, const layout::Settings& settings,
                      const std::optional<keyboard::CodTable>& table,
                      const std::vector<layout::KeyDownload>& steps) {
  std::size_t bytes = 0;
  for (const auto& step : steps) bytes += KeyTransferBytes(step);
  Progress progress(ProgressMode(ctx.options.quiet || ctx.options.json),
                    static_cast<int>(steps.size()), bytes);
  std::size_t sent = 0;
  const LayoutTransfer result = DownloadLayout(
      control::LnkDriver(), settings, table, steps,
      [&](int n, const layout::KeyDownload& step) {
        progress.Key(n, sent);
        sent += KeyTransferBytes(step);
      },
      StopAsked, HeldKeys());
  progress.Finish();
  if (result.stopped) {
    std::vector<int> keys;
    for (const auto& step : steps) keys.push_back(step.key);
    return StoppedDownload(ctx, file, keys, result.keysSent);
  }
  return ProgramOutcome(ctx, file, steps.size(),
                        result.linkError.empty() ? std::nullopt : std::optional(result.linkError),
                        result.failedSetting, result.failedKey);
}

// Whether the port driver reaches the keyboard, before anything is sent.
bool PortDriverOpens(std::string* error) {
  if (LNK_Open() == 0) {
    *error = LNK_LastError();
    return false;
  }
  LNK_Close();
  return true;
}

int RunLayoutProgram(Context& ctx, const ProgramArgs& args, const std::vector<int>* keys) {
  const layout::ReadResult read = layout::ReadLayoutFile(args.file);
  if (!read.ok()) {
    Outcome out = FileFailure(args.file, "");
    out.text = read.error;
    ctx.Report(out);
    return out.status;
  }
  const std::vector<layout::KeyDownload> all =
      keys ? layout::DownloadKeys(read.layout, *keys) : layout::DownloadAll(read.layout);
  const LedgerPlan plan = PlanDownload(ctx, Flags(args), read.layout, all);
  std::optional<keyboard::CodTable> table;
  if (plan.settings.type && !plan.done) {
    const int choice = static_cast<int>(*read.layout.settings.type) + 1;
    const std::string cod = ctx.DataPath(keyboard::KeyboardTypeFile(choice));
    keyboard::CodTable t{};
    std::string status, problem;
    if (!keyboard::ReadCodFile(cod, &t, &status, &problem)) {
      Outcome out = FileFailure(cod, "");
      out.text = ctx.CodFileProblem(keyboard::KeyboardTypeFile(choice), status, problem) +
                 " (the table of the " +
                 std::string(layout::KeyboardTypeName(*read.layout.settings.type)) +
                 " keyboard type); nothing was sent";
      ctx.Report(out);
      return out.status;
    }
    table = t;
  }
  const std::vector<layout::KeyDownload>& steps = plan.steps;
  // A block sends the codes of its master key; codes written on another of its keys are
  // not sent, which the operator should hear about before the keyboard shows it.
  const auto ids = layout::KeyIds(read.layout);
  std::vector<std::string> warnings = plan.warnings;
  if (args.ledger.dryRun || plan.done) {
    Outcome out = args.ledger.dryRun ? DryRun(ctx, Flags(args), read.layout, plan) : *plan.done;
    out.warnings = warnings;
    ctx.Report(out);
    return out.status;
  }
  for (const layout::KeyDownload& step : steps) {
    if (!step.emptied || read.layout.key(step.key).codes.empty()) continue;
    warnings.push_back(args.file + ": key " + std::to_string(step.key) +
                       " lies in the block of key " +
                       std::to_string(ids[static_cast<std::size_t>(step.key - 1)] + 1) +
                       " and goes out empty; its codes are not sent");
  }
  std::string error;
  if (!ctx.ResolveLink(&error) || !PortDriverOpens(&error)) {
    Outcome out;
    out.status = kLinkError;
    out.warnings = warnings;
    out.text = "cannot open the link: " + ctx.DriverError(error);
    out.fields = {{"result", "failed"}};
    ctx.Report(out);
    return out.status;
  }
  auto once = [&] {
    Outcome out = ProgramLayout(ctx, args.file, plan.settings, table, steps);
    out.warnings = warnings;
    RecordOutcome(ctx, Flags(args), read.layout, plan, &out);
    return out;
  };
  if (args.repeat) {
    if (!ctx.options.json) {  // said once, not with every keyboard
      for (const std::string& w : warnings)
        std::fprintf(stderr, "tq780: warning: %s\n", PrintableMessage(w).c_str());
    }
    // A real port is also watched for keyboards plugged in between the downloads.
    std::string ignored;
    if (ctx.linkIsReal()) ctx.OpenLink(&ignored);
    return RunStation(ctx, once, args.log, ctx.plugInPort(), args.plugInOnly);
  }
  const Outcome out = once();
  ctx.Report(out);
  return out.status;
}

int RunProgram(Context& ctx, const ProgramArgs& args) {
  // Before anything is sent, and before station mode sets up its own Ctrl+C.
  CatchStopSignals();
  std::vector<int> keys = AllKeys();
  if (args.keysGiven) {
    std::string error;
    const auto parsed = ParseKeyList(args.keys, &error);
    if (!parsed) {
      std::fprintf(stderr, "tq780 program: %s\n", error.c_str());
      return kUsage;
    }
    keys = *parsed;
  }
  const auto format = layout::FormatOfPath(args.file);
  if (!format) {
    const Outcome out =
        FileFailure(args.file, "not a layout file by its name (.KEY, .bin or .toml)");
    ctx.Report(out);
    return out.status;
  }
  if (*format != layout::Format::kKeyMap) {
    return RunLayoutProgram(ctx, args, args.keysGiven ? &keys : nullptr);
  }
  // The reader of show and convert: a file they refuse is not sent either.
  const layout::KeyMapFileRead read = layout::ReadKeyMap(args.file);
  if (!read.ok()) {
    Outcome out = FileFailure(args.file, "");
    out.text = read.error;
    ctx.Report(out);
    return out.status;
  }
  const layout::KeyMapImage& image = read.image;
  std::vector<layout::KeyDownload> all = layout::DownloadKeys(read.layout, keys);
  const LedgerPlan plan = PlanDownload(ctx, Flags(args), read.layout, all);
  if (args.ledger.dryRun || plan.done) {
    Outcome out = args.ledger.dryRun ? DryRun(ctx, Flags(args), read.layout, plan) : *plan.done;
    out.warnings = plan.warnings;
    ctx.Report(out);
    return out.status;
  }
  int status;
  if (!OpenLinkOrReport(ctx, &status)) return status;
  const std::vector<int> sent = StepKeys(plan.steps);
  auto once = [&] {
    Outcome out = ProgramKeyMap(ctx, args.file, image, sent);
    out.warnings = plan.warnings;
    RecordOutcome(ctx, Flags(args), read.layout, plan, &out);
    return out;
  };
  if (args.repeat) return RunStation(ctx, once, args.log, ctx.plugInPort(), args.plugInOnly);
  const Outcome out = once();
  ctx.Report(out);
  return out.status;
}

}  // namespace

void AddProgramCommand(CLI::App& app, Context& ctx, Run& run) {
  auto args = std::make_shared<ProgramArgs>();
  CLI::App* sub = app.add_subcommand("program", "Download a layout to the keyboard");
  sub->add_option("FILE", args->file,
                  "a console key map (.KEY), key table (.bin) or layout (.toml)")
      ->required();
  CLI::Option* keys =
      sub->add_option("--keys", args->keys, "only these keys, for example 1,8,15 or 9-12");
  CLI::Option* repeat = sub->add_flag(
      "--repeat", args->repeat,
      "station mode: program one keyboard after the other, each after Enter; Ctrl+C ends");
  sub->add_flag("--plug-in-only", args->plugInOnly,
                "station mode without an operator (a service): only a keyboard plugged into the "
                "real port starts its download; runs until stopped")
      ->needs(repeat);
  sub->add_option("--log", args->log, "append each keyboard's line to this file")->needs(repeat);
  sub->add_flag("--if-changed", args->ledger.ifChanged,
                "send nothing when the ledger's last download to the link gave the same layout")
      ->excludes(repeat);
  sub->add_flag("--only-changed", args->ledger.onlyChanged,
                "send only the settings and keys that differ from the last layout the ledger "
                "gave the link (everything when it knows none)")
      ->excludes(repeat);
  sub->add_flag("--dry-run", args->ledger.dryRun,
                "say what would be sent (with --if-changed or --only-changed, what they leave "
                "out) and send nothing")
      ->excludes(repeat);
  sub->callback([&ctx, &run, args, keys] {
    args->keysGiven = keys->count() > 0;
    run = [&ctx, args] { return RunProgram(ctx, *args); };
  });
}

}  // namespace tq780::cli
