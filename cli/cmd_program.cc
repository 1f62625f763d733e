// tq780 program FILE [--keys LIST] [--repeat [--plug-in-only] [--log FILE]]: downloads a layout,
// one operation held on the keyboard from its first byte to its last. The formats differ only in
// how the file is read: a console key map (.KEY) gives the console's download of all keys, a key
// table (.bin) or a text layout (.toml) the bytes of the tool's Download.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/early_end.h"
#include "cli/key_list.h"
#include "cli/program_check.h"
#include "cli/program_plan.h"
#include "cli/progress.h"
#include "cli/station.h"
#include "cli/usage.h"
#include "cli/verdict_outcome.h"
#include "keyboard/download.h"
#include "keyboard/keyboard_types.h"
#include "keyboard/operations.h"
#include "keyboard/session_transport.h"
#include "layout/download.h"
#include "layout/files.h"
#include "layout/key_map_file.h"
#include "protocol/frames.h"
#include "protocol/numbers.h"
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
  bool verify = false;  // each keyboard checked key by key after its download
  LedgerFlags ledger;   // --if-changed, --only-changed, --dry-run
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
  out.fields = {{"command", "program"}, {"file", file}};
  return out;
}

// A key of the key map's file as the console sends it.
Bytes KeyPackets(const layout::KeyMapImage& image, int key) {
  const auto at = static_cast<std::size_t>((key - 1) * layout::kKeyMapRecordSize);
  std::array<std::int16_t, 1 + kMaxCodes> record{};
  for (std::size_t j = 0; j < record.size(); ++j) record[j] = image[at + j];
  return keyboard::KeyMapPackets(key, record);
}

// The names of the plan's settings from `from` to `to`.
std::vector<std::string> SettingNames(const keyboard::DownloadPlan& plan, std::size_t from,
                                      std::size_t to) {
  std::vector<std::string> names;
  for (std::size_t i = from; i < to && i < plan.settings.size(); ++i)
    names.push_back(plan.settings[i].name);
  return names;
}

std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

std::string KeysText(const std::vector<int>& keys) {
  return (keys.size() == 1 ? "key " : "keys ") + KeyRanges(keys);
}

// What a download left on the keyboard and what not, as JSON and for a person.
struct Stored {
  nlohmann::json stored, notStored;
  std::string storedText, notStoredText;
};

Stored WhatWasStored(const keyboard::DownloadPlan& plan, const keyboard::DownloadVerdict& v) {
  Stored s;
  const std::vector<int> keys(plan.keys.begin(), plan.keys.begin() + static_cast<long>(v.keysSent));
  const std::vector<int> rest(plan.keys.begin() + static_cast<long>(v.keysSent), plan.keys.end());
  const auto settings = SettingNames(plan, 0, v.settingsSent);
  const auto otherSettings = SettingNames(plan, v.settingsSent, plan.settings.size());
  const bool typeRest = plan.type && !v.typeSent;
  // A table cut short still left the type itself on the keyboard, with the characters before
  // the one refused: JSON says so, as the message does.
  const bool typeStored = plan.type && (v.typeSent || v.failedCharacter >= 0);
  s.stored = {{"settings", settings}, {"type", typeStored}, {"keys", keys}};
  s.notStored = {{"settings", otherSettings}, {"type", plan.type && !typeStored}, {"keys", rest}};
  if (typeStored && !v.typeSent) {
    std::vector<int> characters;
    for (int c = v.failedCharacter; c < keyboard::kCharacters; ++c) characters.push_back(c);
    s.notStored["characters"] = characters;
  }
  std::vector<std::string> done, notDone;
  if (!settings.empty()) done.push_back("settings " + Join(settings));
  if (plan.type && v.typeSent) done.push_back("the keyboard type " + plan.type->name);
  if (!keys.empty()) done.push_back(KeysText(keys));
  if (!otherSettings.empty()) notDone.push_back("settings " + Join(otherSettings));
  if (typeRest) notDone.push_back("the keyboard type " + plan.type->name);
  if (!rest.empty()) notDone.push_back(KeysText(rest));
  s.storedText = Join(done);
  s.notStoredText = Join(notDone);
  return s;
}

// The result of one keyboard's download, whatever file it came from.
Outcome ProgramOutcome(Context& ctx, const std::string& file, const keyboard::DownloadPlan& plan,
                       const keyboard::DownloadVerdict& v) {
  Outcome out;
  out.fields = {{"command", "program"}, {"file", file}, {"keys", plan.keys.size()}};
  if (v.verdict.result == keyboard::Result::kPortError) {
    Outcome link = LinkFailure(ctx, v.verdict.portError);
    link.fields = out.fields;
    return link;
  }
  const Stored stored = WhatWasStored(plan, v);
  if (v.stopped && StopAsked()) {
    std::string what = file + ": ";
    what += stored.storedText.empty() ? "nothing was sent to " + ctx.keyboard()
                                      : stored.storedText + " sent to " + ctx.keyboard();
    if (!stored.notStoredText.empty()) what += "; " + stored.notStoredText + " not sent";
    Outcome s = StoppedOutcome(what);
    s.fields.update(out.fields);
    const std::vector<int> keys(plan.keys.begin(),
                                plan.keys.begin() + static_cast<long>(v.keysSent));
    s.fields["keysSent"] = keys;
    s.fields["keysNotSent"] = stored.notStored["keys"];
    s.fields["stored"] = stored.stored;
    s.fields["notStored"] = stored.notStored;
    return s;
  }
  if (v.ok()) {
    const std::size_t keys = plan.keys.size();
    out.text = file + ": " + std::to_string(keys) + (keys == 1 ? " key" : " keys") +
               " programmed on " + ctx.keyboard();
    return out;
  }
  out.status = kRefused;
  out.fields["stored"] = stored.stored;
  out.fields["notStored"] = stored.notStored;
  // Each unit counts its bytes from 0; past the type packet the table's frames are 8 bytes.
  std::string why = GaveUpWhy(v.verdict);
  if (v.typeFailed) {
    why = GaveUpWhy(v.verdict, TypeUnitPlace(v.verdict.at, v.verdict.byte));
  }
  const std::string because = why.empty() ? "" : " (" + why + ")";
  std::string text = file + ": ";
  if (!v.failedSetting.empty()) {
    out.fields["failedSetting"] = v.failedSetting;
    text += "setting " + v.failedSetting + " not accepted by " + ctx.keyboard() + because;
  } else if (v.typeFailed && v.failedCharacter >= 0) {
    // The type packet was taken: the keyboard has the new type, with the characters of its
    // table before the one refused.
    out.fields["failedSetting"] = "keyboard type";
    out.fields["failedCharacter"] = v.failedCharacter;
    const int c = v.failedCharacter;
    text += "keyboard type " + plan.type->name + " stored with " +
            (c == 0 ? std::string("none of its table")
                    : (c == 1 ? "character 00" : "characters 00 to " + Hex2(c - 1)) +
                          std::string(" of its table")) +
            ", character " + Hex2(c) + " not accepted by " + ctx.keyboard() + because;
  } else if (v.typeFailed) {
    out.fields["failedSetting"] = "keyboard type";
    text += "keyboard type " + plan.type->name + " not accepted by " + ctx.keyboard() + because;
  } else {
    out.fields["failedKey"] = v.failedKey;
    text += "key " + std::to_string(v.failedKey) + " not accepted by " + ctx.keyboard() + because;
  }
  // Everything after the item that failed, in the order it would have gone.
  std::vector<std::string> unsent;
  if (!v.failedSetting.empty()) {
    const auto later = SettingNames(plan, v.settingsSent + 1, plan.settings.size());
    if (!later.empty()) unsent.push_back("settings " + Join(later));
    if (plan.type) unsent.push_back("the keyboard type " + plan.type->name);
  }
  if (v.typeFailed && v.failedCharacter >= 0 && v.failedCharacter + 1 < 128) {
    const int next = v.failedCharacter + 1;
    unsent.push_back((next == 127 ? "character 7F" : "characters " + Hex2(next) + " to 7F") +
                     std::string(" of its table"));
  }
  if (v.failedKey != 0) {
    text += "; the keys after it were not sent";
  } else {
    if (v.keysSent < plan.keys.size()) {
      unsent.push_back(KeysText(
          std::vector<int>(plan.keys.begin() + static_cast<long>(v.keysSent), plan.keys.end())));
    }
    if (!unsent.empty()) text += "; not sent: " + Join(unsent);
  }
  if (!stored.storedText.empty()) text += "; stored: " + stored.storedText;
  out.text = text;
  return out;
}

// One keyboard: the plan sent as one operation on the session, with progress by key.
Outcome ProgramOne(Context& ctx, const std::string& file, const keyboard::DownloadPlan& plan) {
  keyboard::Session& session = ctx.session();
  EndEarly(session);
  session.Resume();  // each keyboard of station mode starts afresh
  std::size_t bytes = 0;
  for (const int key : plan.keys) bytes += plan.packets(key).size();
  Progress progress(ProgressMode(ctx.options.quiet || ctx.options.json),
                    static_cast<int>(plan.keys.size()), bytes);
  std::size_t sent = 0;
  keyboard::DownloadHooks hooks;
  hooks.beforeKey = [&](std::size_t n, int key) {
    progress.Key(static_cast<int>(n), sent);
    sent += plan.packets(key).size();
  };
  keyboard::SessionTransport transport(session);
  const keyboard::DownloadVerdict v = keyboard::SendDownload(transport, plan, hooks);
  progress.Finish();
  return ProgramOutcome(ctx, file, plan, v);
}

// The settings of a layout in the order the tool sends them.
void AddSettings(const layout::Settings& settings, keyboard::DownloadPlan* plan) {
  auto add = [&](const char* name, int id, int value) {
    plan->settings.push_back({name, id, value});
  };
  if (settings.buzzer) add("buzzer", kSettingBuzzer, keyboard::OnOffValue(*settings.buzzer));
  if (settings.delay) add("delay", kSettingDelay, *settings.delay);
  if (settings.msr_sentinels)
    add("msr-sentinels", kSettingSentinels, keyboard::OnOffValue(*settings.msr_sentinels));
  if (settings.msr_cr)
    add("msr-cr", kSettingCarriageReturn, keyboard::OnOffValue(*settings.msr_cr));
}

// Runs the download once, or one keyboard after the other in station mode.
// `record` puts each keyboard's outcome into the ledger.
int RunPlan(Context& ctx, const ProgramArgs& args, const keyboard::DownloadPlan& plan,
            const std::vector<std::string>& warnings, const std::function<void(Outcome*)>& record) {
  // What the command was asked, on every outcome: also when the link cannot be opened.
  const nlohmann::json asked = {
      {"command", "program"}, {"file", args.file}, {"keys", plan.keys.size()}};
  if (args.plugInOnly) {
    std::string error;
    if (ctx.ResolveLink(&error) && !ctx.linkIsReal()) return RefuseStationWithoutPort(ctx, asked);
  }
  int status;
  std::optional<ProgramCheck> check;
  if (args.verify &&
      !(check = PlanProgramCheck(ctx, args.file, args.keys, args.keysGiven, &status)))
    return status;
  if (!OpenLinkOrReport(ctx, &status, asked)) return status;
  auto once = [&] {
    Outcome out =
        ProgramAndCheck(ctx, args.file, check, [&] { return ProgramOne(ctx, args.file, plan); });
    out.warnings = warnings;
    record(&out);
    return out;
  };
  if (args.repeat) {
    if (!ctx.options.json) {  // said once, not with every keyboard
      for (const std::string& w : warnings)
        std::fprintf(stderr, "tq780: warning: %s\n", PrintableMessage(w).c_str());
    }
    return RunStation(ctx, once, args.log, ctx.plugInPort(), args.plugInOnly, asked, args.verify);
  }
  const Outcome out = once();
  ctx.Report(out);
  return out.status;
}

// What --dry-run says, or the result at once when the ledger says the keyboard has it all;
// nothing when the download is to go.
std::optional<Outcome> Unsent(Context& ctx, const ProgramArgs& args, const layout::Layout& layout,
                              const LedgerPlan& ledger) {
  if (!args.ledger.dryRun && !ledger.done) return std::nullopt;
  Outcome out = args.ledger.dryRun ? DryRun(ctx, Flags(args), layout, ledger) : *ledger.done;
  out.warnings = ledger.warnings;
  return out;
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
  // The settings and keys to send: with --only-changed those the keyboard does not hold yet.
  const LedgerPlan ledger = PlanDownload(ctx, Flags(args), read.layout, all);
  keyboard::DownloadPlan plan;
  AddSettings(ledger.settings, &plan);
  if (const auto type = ledger.done ? std::nullopt : ledger.settings.type) {
    // The table is read before anything is sent, so that a missing COD file sends nothing.
    const int choice = static_cast<int>(*type) + 1;
    const std::string cod = ctx.DataPath(keyboard::KeyboardTypeFile(choice));
    keyboard::TypeStep step;
    step.name = std::string(layout::KeyboardTypeName(*type));
    step.number = keyboard::KeyboardTypeNumber(choice);
    std::string status, problem;
    if (!keyboard::ReadCodFile(cod, &step.table, &status, &problem)) {
      // The command's file stays the layout; the table's file is named beside it.
      Outcome out = FileFailure(args.file, "");
      out.fields["codFile"] = cod;
      out.text = ctx.CodFileProblem(keyboard::KeyboardTypeFile(choice), status, problem) +
                 " (the table of the " + step.name + " keyboard type); nothing was sent";
      ctx.Report(out);
      return out.status;
    }
    plan.type = step;
  }
  if (const auto out = Unsent(ctx, args, read.layout, ledger)) {
    ctx.Report(*out);
    return out->status;
  }
  const std::vector<layout::KeyDownload>& steps = ledger.steps;
  // A block sends the codes of its master key; codes written on another of its keys are
  // not sent, which the operator should hear about before the keyboard shows it.
  const auto ids = layout::KeyIds(read.layout);
  std::vector<std::string> warnings = ledger.warnings;
  auto codes = std::make_shared<std::map<int, std::vector<std::int16_t>>>();
  for (const layout::KeyDownload& step : steps) {
    plan.keys.push_back(step.key);
    (*codes)[step.key].assign(step.codes.begin(), step.codes.end());
    if (!step.emptied || read.layout.key(step.key).codes.empty()) continue;
    warnings.push_back(args.file + ": key " + std::to_string(step.key) +
                       " lies in the block of key " +
                       std::to_string(ids[static_cast<std::size_t>(step.key - 1)] + 1) +
                       " and goes out empty; its codes are not sent");
  }
  // As the tool's Download: the mouse port off around the keys, each by the control's rule.
  plan.beforeKeys = {keyboard::kMousePortOff};
  plan.afterKeys = {keyboard::kMousePortOn};
  plan.packets = [codes](int key) {
    const std::vector<std::int16_t>& c = codes->at(key);
    return MakeKeyCodePackets(key, c, static_cast<int>(c.size()), EndRule::kControl);
  };
  return RunPlan(ctx, args, plan, warnings,
                 [&](Outcome* out) { RecordOutcome(ctx, Flags(args), read.layout, ledger, out); });
}

int RunProgram(Context& ctx, const ProgramArgs& args) {
  // Before anything is sent, and before station mode sets up its own Ctrl+C.
  CatchStopSignals();
  std::vector<int> keys = AllKeys();
  if (args.keysGiven) {
    std::string error;
    const auto parsed = ParseKeyList(args.keys, &error);
    if (!parsed) return ReportUsage("tq780 program", error);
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
  const LedgerPlan ledger =
      PlanDownload(ctx, Flags(args), read.layout, layout::DownloadKeys(read.layout, keys));
  if (const auto out = Unsent(ctx, args, read.layout, ledger)) {
    ctx.Report(*out);
    return out->status;
  }
  // As the console's download of all keys: controller command D1, then the keys.
  keyboard::DownloadPlan plan;
  plan.beforeKeys = {keyboard::kDownloadCommand};
  plan.keys = StepKeys(ledger.steps);
  auto image = std::make_shared<layout::KeyMapImage>(read.image);
  plan.packets = [image](int key) { return KeyPackets(*image, key); };
  return RunPlan(ctx, args, plan, ledger.warnings,
                 [&](Outcome* out) { RecordOutcome(ctx, Flags(args), read.layout, ledger, out); });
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
  sub->add_flag("--verify", args->verify,
                "after the download, check the keyboard key by key as tq780 verify does");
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
