/*
 * Checks the card reader with a single swipe. PlanCard takes the reader settings from the layout
 * and the table from the COD file of its keyboard type. VerifyCard holds the keyboard, gathers the
 * swipe through Listen, and has JudgeSwipe compare the bytes with the plan. A plan with a failure
 * is not caught in VerifyCard, so it must be tested before.
 */
#include "cli/verify_card.h"

#include <cstdio>

#include "cli/early_end.h"
#include "cli/listen.h"
#include "keyboard/cod_file.h"
#include "keyboard/keyboard_types.h"
#include "keyboard/session.h"
#include "protocol/printable.h"

namespace tq780::cli {
namespace {

// A card's data is long: three tracks of up to 107 characters, each up to eight bytes.
constexpr std::size_t kMaxCardBytes = 4096;

Outcome CardFailure(const std::string& file, int status, const std::string& text) {
  Outcome out;
  out.status = status;
  out.text = text;
  out.fields = {{"command", "verify"}, {"file", file}, {"card", true}, {"result", "failed"}};
  return out;
}

// The swipe: one burst, ended by a quiet gap or by the source.
class Swipe : public Listener {
 public:
  explicit Swipe(long gapMs) : gap_(gapMs) {}
  void Bytes(const std::vector<std::uint8_t>& bytes, long nowMs) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    // An empty batch must not move the time of the last byte, or it would put off the end of the
    // swipe.
    if (!bytes.empty()) last_ = nowMs;
    // The longest card comes to 3 * 107 * 8 = 2568 bytes and stays below the limit; a source that
    // never falls quiet is cut off here.
    if (bytes_.size() >= kMaxCardBytes) ended_ = true;
  }
  // An end reported before the first byte is ignored, so the wait for a card goes on.
  void PressEnded() override { ended_ = ended_ || !bytes_.empty(); }
  void Quiet(long nowMs) override {
    if (!bytes_.empty() && nowMs - last_ >= gap_) ended_ = true;
  }
  std::optional<long> deadline() const override {
    // There is no deadline before the first byte, as the gap only measures silence within a swipe.
    // With a last byte at 1000 and a gap of 100, the swipe ends at 1100.
    return bytes_.empty() || ended_ ? std::nullopt : std::optional(last_ + gap_);
  }
  bool done() const override { return ended_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  long gap_;
  std::vector<std::uint8_t> bytes_;
  long last_ = 0;
  bool ended_ = false;
};

std::string Setting(const std::optional<bool>& on) {
  return on ? (*on ? "on" : "off") : "not in the layout, not checked";
}

}  // namespace

CardPlan PlanCard(Context& ctx, const std::string& file) {
  CardPlan plan;
  layout::Layout layout;
  if (!ReadCheckedLayout(file, &layout, &plan.failure)) {
    // ReadCheckedLayout fills in the failure of a key check, which lacks this field.
    plan.failure.fields["card"] = true;
    return plan;
  }
  // Both settings stay optional: one that the layout leaves out is reported as not checked.
  plan.expect.sentinels = layout.settings.msr_sentinels;
  plan.expect.carriageReturn = layout.settings.msr_cr;
  // A layout that names no keyboard type is checked against the US table.
  const layout::KeyboardType type = layout.settings.type.value_or(layout::KeyboardType::kUs);
  plan.typeName = std::string(layout::KeyboardTypeName(type));
  const int choice = static_cast<int>(type) + 1;
  const std::string name = keyboard::KeyboardTypeFile(choice);
  keyboard::CodTable table{};
  std::string status, problem;
  if (!keyboard::ReadCodFile(ctx.DataPath(name), &table, &status, &problem)) {
    plan.failure = CardFailure(file, kFileError,
                               ctx.CodFileProblem(name, status, problem) + " (the table of the " +
                                   plan.typeName + " keyboard type, which reads the card)");
    return plan;
  }
  // The shorter of the two tables bounds the copy; entries beyond it keep their initial value.
  for (std::size_t i = 0; i < table.size() && i < plan.expect.table.size(); ++i)
    plan.expect.table[i] = table[i];
  return plan;
}

Outcome VerifyCard(Context& ctx, const std::string& file, const CardPlan& plan,
                   const VerifyOptions& options) {
  keyboard::Hold hold(ctx.session());
  if (!hold.ok()) {
    return CardFailure(file, kLinkError,
                       "cannot open the link to " + ctx.keyboard() + ": " + hold.error());
  }
  std::string error;
  std::unique_ptr<KeyPresses> presses = ctx.ListenForPresses(&error);
  if (!presses) {
    return CardFailure(file, kLinkError,
                       "cannot hear the card reader of " + ctx.keyboard() + ": " + error);
  }
  std::FILE* to = ctx.options.json ? stderr : stdout;
  std::fprintf(to, "swipe a card through the reader\n");
  std::fflush(to);
  Swipe swipe(options.quietGapMs);
  const WaitMask mask(nullptr);
  const End end = Listen(swipe, *presses, options.timeoutSeconds, mask.mask());
  // Whatever came is judged, also after a timeout or a signal.
  const keyboard::CardVerdict v = JudgeSwipe(swipe.bytes(), plan.expect);
  // Starts from the fields of a failure; "result" is changed to "ok" only when the verdict is
  // right.
  Outcome out = CardFailure(file, kDone, "");
  out.fields["tracks"] = v.tracks;
  out.fields["sent"] = HexCodes(swipe.bytes());
  out.fields["ended"] = swipe.done() ? "swiped" : EndName(end);
  const std::string settings = " (sentinels " + Setting(plan.expect.sentinels) +
                               ", carriage return " + Setting(plan.expect.carriageReturn) +
                               ", the " + plan.typeName + " table)";
  if (v.ok) {
    std::string tracks;
    for (std::size_t i = 0; i < v.tracks.size(); ++i)
      tracks += (i ? ", " : "") + std::string("\"") + PrintableMessage(v.tracks[i]) + "\"";
    out.text = file + ": the card reader of " + ctx.keyboard() + " is right" + settings + ": " +
               (v.tracks.size() == 1 ? "track " : "tracks ") + tracks;
    out.fields["result"] = "ok";
  } else {
    out.status = kRefused;
    out.fields["problem"] = v.problem;
    // The text puts the missing swipe in plain words, while the JSON "problem" keeps the wording
    // of the judge.
    const std::string why = swipe.bytes().empty() ? "no card was swiped" : v.problem;
    out.text = file + ": the card reader of " + ctx.keyboard() + " is WRONG: " + why + settings +
               (swipe.done() ? "" : EndReason(end));
  }
  // A signal counts only if it cut the swipe short; once the swipe is complete, the verdict on it
  // stands.
  if (!swipe.done() && end == End::kSignal) out.status = StopStatus();
  return out;
}

}  // namespace tq780::cli
