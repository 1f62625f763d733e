/*
 * Has an operator press keys and compares what arrives with the codes of a layout. PlanVerify
 * turns the file into an ordered list of expected keys or a failure. VerifyKeyboard then holds the
 * keyboard and runs Listen on a Verification, which passes bytes, burst ends and quiet times to a
 * KeyCheck and prints its results and the next prompt. Summary turns what the check has gathered
 * into text, status and JSON. VerifyKeyboard does not look at the plan's failure, so callers test
 * plan.ok() first.
 */
#include "cli/verify.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "cli/early_end.h"
#include "cli/listen.h"
#include "keyboard/session.h"
#include "layout/download.h"
#include "layout/files.h"
#include "protocol/stop_signals.h"

namespace tq780::cli {
namespace {

// Also serves the link failures of VerifyKeyboard, so a check that never began has the same few
// fields whatever stopped it.
Outcome PlanFailure(const std::string& file, int status, const std::string& text) {
  Outcome out;
  out.status = status;
  out.text = text;
  out.fields = {{"command", "verify"}, {"file", file}, {"result", "failed"}};
  return out;
}

std::string KeyWords(const std::vector<int>& keys) {
  return (keys.size() == 1 ? "key " : "keys ") + KeyRanges(keys);
}

// Row by row, left to right: the order in which an operator goes over the keyboard.
bool GridBefore(int a, int b) {
  // Keys are numbered from 1 down columns of seven. Key 8 is row 0, column 1 and key 2 is row 1,
  // column 0, so key 8 is asked for before key 2.
  const int rowA = (a - 1) % 7, rowB = (b - 1) % 7;
  return rowA != rowB ? rowA < rowB : (a - 1) / 7 < (b - 1) / 7;
}

// Each event from Listen goes to check_ and its results to Tell, which prompts again; the next
// prompt therefore follows the verdict on the key before it. The context is kept by reference and
// must outlive this object.
class Verification : public Listener {
 public:
  Verification(Context& ctx, const VerifyPlan& plan, const VerifyOptions& options)
      : ctx_(ctx), check_(plan.keys, options.anyOrder, options.quietGapMs) {}

  // A line for the operator: on standard output, on standard error with --json.
  void Say(const std::string& line) const {
    std::FILE* to = ctx_.options.json ? stderr : stdout;
    std::fprintf(to, "%s\n", line.c_str());
    // The prompt has to reach the operator before the wait begins, also when the output is a
    // buffered pipe.
    std::fflush(to);
  }

  void Prompt() {
    const layout::ExpectedKey* key = check_.asked();
    // Tell calls this even when nothing was judged, so a key already asked for is not asked for
    // again. The initial 0 of prompted_ is no key number and lets the first prompt through.
    if (finished_ || !key || key->key == prompted_) return;
    prompted_ = key->key;
    Say("press key " + std::to_string(key->key) +
        (key->label.empty() ? "" : " (" + key->label + ")"));
  }

  void Tell(const std::vector<layout::KeyResult>& results) {
    for (const layout::KeyResult& r : results) {
      // Key 0 marks a press that matches no key of the layout, so there are no expected codes to
      // print beside it.
      if (r.key == 0) {
        Say("unknown key WRONG: sent " + Sent(r.sent) + ", no key of the layout has it");
      } else if (r.ok) {
        // --quiet drops only this line; wrong and unknown keys and the prompts are still printed.
        if (!ctx_.options.quiet) Say("key " + std::to_string(r.key) + " ok");
      } else {
        Say("key " + std::to_string(r.key) + " WRONG: sent " + Sent(r.sent) + ", the layout has " +
            HexCodes(Expected(r.key)));
      }
    }
    Prompt();
  }

  layout::KeyCheck& check() { return check_; }
  void Finish() { finished_ = true; }

  void Bytes(const std::vector<std::uint8_t>& bytes, long nowMs) override {
    // Bytes are judged one at a time because one batch can hold the end of one key and the start
    // of the next; each result is told before the following byte is looked at.
    for (const std::uint8_t b : bytes) Tell(check_.Byte(b, nowMs));
  }
  void PressEnded() override { Tell(check_.EndBurst()); }
  void Quiet(long nowMs) override { Tell(check_.Quiet(nowMs)); }
  std::optional<long> deadline() const override { return check_.deadline(); }
  bool done() const override { return check_.done(); }

  const std::vector<std::uint8_t>& Expected(int key) const {
    for (const auto& k : check_.keys()) {
      if (k.key == key) return k.codes;
    }
    // The function returns a reference, so the empty answer needs static storage; a local vector
    // would be gone on return.
    static const std::vector<std::uint8_t> none;
    return none;
  }

  static std::string Sent(const std::vector<std::uint8_t>& sent) {
    return sent.empty() ? "nothing" : HexCodes(sent);
  }

 private:
  Context& ctx_;
  layout::KeyCheck check_;
  int prompted_ = 0;
  bool finished_ = false;  // no more prompts once the check has ended
};

// A key without a result gets "not pressed" and no "sent" field, which sets it apart from a key
// that was judged.
nlohmann::json KeyJson(const layout::ExpectedKey& key, const layout::KeyCheck& check) {
  nlohmann::json j = {{"key", key.key}, {"label", key.label}, {"expected", HexCodes(key.codes)}};
  const auto r = check.results().find(key.key);
  if (r == check.results().end()) {
    j["verdict"] = "not pressed";
  } else {
    j["verdict"] = r->second.ok ? "ok" : "wrong";
    j["sent"] = HexCodes(r->second.sent);
  }
  return j;
}

Outcome Summary(Context& ctx, const std::string& file, const layout::KeyCheck& check, End end) {
  Outcome out;
  const std::vector<int> wrong = check.wrongKeys();
  const std::vector<int> missing = check.notPressed();
  const std::size_t count = check.keys().size();
  nlohmann::json keys = nlohmann::json::array(), wrongJson = nlohmann::json::array(),
                 unknownJson = nlohmann::json::array();
  for (const auto& key : check.keys()) {
    keys.push_back(KeyJson(key, check));
    // The lookup with at() below relies on every key in wrongKeys() having an entry in results();
    // it throws otherwise.
    if (std::find(wrong.begin(), wrong.end(), key.key) != wrong.end()) {
      wrongJson.push_back({{"key", key.key},
                           {"sent", HexCodes(check.results().at(key.key).sent)},
                           {"expected", HexCodes(key.codes)}});
    }
  }
  for (const auto& r : check.unknown()) unknownJson.push_back({{"sent", HexCodes(r.sent)}});

  out.fields = {{"command", "verify"},  {"file", file},           {"keys", keys},
                {"wrong", wrongJson},   {"not_pressed", missing}, {"unknown", unknownJson},
                {"ended", EndName(end)}};
  if (check.allRight()) {
    out.text = file + ": " + std::to_string(count) + (count == 1 ? " key" : " keys") +
               " right on " + ctx.keyboard();
  } else {
    out.status = kRefused;
    std::string text = file + " on " + ctx.keyboard() + ": ";
    std::vector<std::string> parts;
    if (!wrong.empty())
      parts.push_back(std::to_string(wrong.size()) + " of " + std::to_string(count) + " wrong (" +
                      KeyWords(wrong) + ")");
    if (!check.unknown().empty())
      parts.push_back(std::to_string(check.unknown().size()) + " unknown key press" +
                      (check.unknown().size() == 1 ? "" : "es"));
    if (!missing.empty())
      parts.push_back(std::to_string(missing.size()) + " of " + std::to_string(count) +
                      " not pressed (" + KeyWords(missing) + ")");
    // The parts keep a fixed order and empty ones are left out, as in "2 of 40 wrong (...), 3 of
    // 40 not pressed (...)". Each count of keys is out of the keys in the plan.
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
    text += EndReason(end);
    out.text = text;
  }
  // A stop signal overrides the status even when every key was right. This has to stay ahead of
  // the next line, which derives the result from the status.
  if (end == End::kSignal) out.status = StopStatus();
  out.fields["result"] = out.status == kDone ? "ok" : "failed";
  return out;
}

}  // namespace

std::string HexCodes(const std::vector<std::uint8_t>& codes) {
  std::string text;
  // Two hex digits and the closing null take three of the four bytes.
  char b[4];
  for (const std::uint8_t c : codes) {
    std::snprintf(b, sizeof b, "%02X", c);
    text += (text.empty() ? "" : " ") + std::string(b);
  }
  return text;
}

// On success only `layout` is written, on failure only `failure`, so a caller can pass in the
// failure of a plan it is still building.
bool ReadCheckedLayout(const std::string& file, layout::Layout* layout, Outcome* failure) {
  const auto format = layout::FormatOfPath(file);
  if (!format) {
    *failure = PlanFailure(file, kFileError,
                           file + ": not a layout file by its name (.KEY, .bin or .toml)");
    return false;
  }
  // Key maps have a reader and a result type of their own; the other formats share ReadLayoutFile.
  if (*format == layout::Format::kKeyMap) {
    const layout::KeyMapFileRead read = layout::ReadKeyMap(file);
    if (!read.ok()) *failure = PlanFailure(file, kFileError, read.error);
    if (read.ok()) *layout = read.layout;
    return read.ok();
  }
  const layout::ReadResult read = layout::ReadLayoutFile(file);
  if (!read.ok()) *failure = PlanFailure(file, kFileError, read.error);
  if (read.ok()) *layout = read.layout;
  return read.ok();
}

VerifyPlan PlanVerify(const std::string& file, const std::optional<std::vector<int>>& keys,
                      bool anyOrder) {
  VerifyPlan plan;
  layout::Layout layout;
  if (!ReadCheckedLayout(file, &layout, &plan.failure)) return plan;
  // What each key sends once the layout is downloaded: a block's master its codes.
  const std::vector<layout::KeyDownload> sent =
      keys ? layout::DownloadKeys(layout, *keys) : layout::DownloadAll(layout);
  std::vector<int> empty;
  for (const layout::KeyDownload& k : sent) {
    if (k.codes.empty()) {
      // A key without codes is a problem only if it was named in --keys. Keys that merely came
      // along with a named one, and those marked emptied, are passed over.
      if (keys && std::find(keys->begin(), keys->end(), k.key) != keys->end() && !k.emptied)
        empty.push_back(k.key);
      continue;
    }
    const std::string& label = layout.key(k.key).label;
    // A label that is just the default for its key is dropped, so the prompt shows the number
    // alone.
    plan.keys.push_back({k.key, label == layout::DefaultLabel(k.key) ? "" : label, k.codes});
  }
  // Tested before the check for an empty plan, so that naming a key without codes is a usage error
  // even when no other key is left; a file with no codes at all is a file error.
  if (!empty.empty()) {
    plan.failure = PlanFailure(file, kUsage,
                               file + ": " + KeyWords(empty) + " of --keys " +
                                   (empty.size() == 1 ? "has" : "have") +
                                   " no codes in the layout: there is nothing to compare with");
    return plan;
  }
  if (plan.keys.empty()) {
    plan.failure =
        PlanFailure(file, kFileError, file + ": no key has codes; there is nothing to verify");
    return plan;
  }
  std::stable_sort(plan.keys.begin(), plan.keys.end(),
                   [](const auto& a, const auto& b) { return GridBefore(a.key, b.key); });
  if (anyOrder) {
    const auto same = layout::KeysSendingTheSame(plan.keys);
    if (!same.empty()) {
      std::string text = file + ": --any-order cannot tell apart keys that send the same: ";
      for (std::size_t i = 0; i < same.size(); ++i) {
        std::vector<int> group = same[i];
        // The plan is in grid order by now, where key 8 precedes key 2; the message lists the keys
        // by number.
        std::sort(group.begin(), group.end());
        text += (i ? "; " : "") + KeyWords(group);
      }
      // plan.keys stays filled here, so callers must go by ok() and not by whether there are keys.
      plan.failure = PlanFailure(file, kUsage, text + " (verify them in order)");
    }
  }
  return plan;
}

Outcome VerifyKeyboard(Context& ctx, const std::string& file, const VerifyPlan& plan,
                       const VerifyOptions& options, const sigset_t* waitMask) {
  // The keyboard is held for the whole check: no other program sends to it in between.
  keyboard::Unit hold(ctx.session());
  if (!hold.open()) {
    Outcome out =
        PlanFailure(file, kLinkError,
                    "cannot open the link to " + ctx.keyboard() + ": " + hold.verdict().portError);
    return out;
  }
  std::string error;
  std::unique_ptr<KeyPresses> presses = ctx.ListenForPresses(&error);
  if (!presses) {
    return PlanFailure(file, kLinkError,
                       "cannot hear the keys of " + ctx.keyboard() + ": " + error);
  }
  Verification v(ctx, plan, options);
  if (options.anyOrder) {
    v.Say("press the " + std::to_string(plan.keys.size()) +
          (plan.keys.size() == 1 ? " key of " : " keys of ") + file + " in any order");
  }
  const WaitMask mask(waitMask);
  v.Prompt();
  const End end = Listen(v, *presses, options.timeoutSeconds, mask.mask());
  // Must come before the last Tell, which would otherwise ask for another key after the check has
  // ended.
  v.Finish();
  v.Tell(v.check().EndBurst());  // a burst still open is judged on what came
  return Summary(ctx, file, v.check(), end);
}

}  // namespace tq780::cli
