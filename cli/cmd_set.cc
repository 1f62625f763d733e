// tq780 set buzzer|delay|msr-sentinels|msr-cr VALUE: one setting packet, as the console's
// key and card reader configuration send it.
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/early_end.h"
#include "cli/usage.h"
#include "cli/verdict_outcome.h"
#include "keyboard/operations.h"
#include "protocol/frames.h"
#include "protocol/numbers.h"

namespace tq780::cli {
namespace {

// Turns one `set` subcommand into one setting packet. Each row of this type in kOnOff becomes an
// on/off subcommand, while delay is built separately because it takes a number. Both kinds leave a
// closure in `run` that ends in SendSetting, which opens the link, sends and reports; a bad delay
// value returns before the link is opened.
struct Setting {
  const char* name;
  int id;
  const char* help;
};

constexpr long kMaxDelayFactor = 63;

constexpr Setting kOnOff[] = {
    {"buzzer", kSettingBuzzer, "the key buzzer"},
    {"msr-sentinels", kSettingSentinels, "start and end sentinels added to card data"},
    {"msr-cr", kSettingCarriageReturn, "a carriage return added after card data"},
};

// `shown` is the value as the report words it and `value` the number handed to the keyboard code,
// for example "on" beside the result of OnOffValue(true).
int SendSetting(Context& ctx, const std::string& name, const std::string& shown, int id,
                int value) {
  int status;
  if (!OpenLinkOrReport(ctx, &status, {{"command", "set"}, {"setting", name}, {"value", shown}}))
    return status;
  keyboard::Session& session = ctx.session();
  EndEarly(session);  // a stop asked for before the packet sends nothing
  Outcome out = UnitOutcome(ctx, keyboard::SendSetting(session, id, value), name + " " + shown);
  out.fields.update({{"command", "set"}, {"setting", name}, {"value", shown}});
  ctx.Report(out);
  return out.status;
}

}  // namespace

void AddSetCommand(CLI::App& app, Context& ctx, Run& run) {
  CLI::App* set = app.add_subcommand("set", "Send one keyboard setting");
  set->require_subcommand(0, 1);
  for (const Setting& s : kOnOff) {
    // Parsing fills this string after this function has returned, so the closures share ownership
    // of it to keep it alive.
    auto value = std::make_shared<std::string>();
    CLI::App* sub = set->add_subcommand(s.name, std::string("Switch ") + s.help + " on or off");
    sub->add_option("VALUE", *value, "the value")
        ->required()
        ->check(OneOf({"on", "off"}, "on or off"));
    sub->callback([&ctx, &run, s, value] {
      run = [&ctx, s, value] {
        return SendSetting(ctx, s.name, *value, s.id, keyboard::OnOffValue(*value == "on"));
      };
    });
  }
  auto delay = std::make_shared<std::string>();
  CLI::App* sub = set->add_subcommand("delay", "Set the delay factor, 0..63 in units of 0.2 ms");
  sub->add_option("N", *delay, "the delay factor, 0..63")->required();
  sub->callback([&ctx, &run, delay] {
    run = [&ctx, delay] {
      // Decimal as written: a leading zero is no octal, and no other base is taken.
      const std::optional<long> n = ParseDecimal(*delay, kMaxDelayFactor);
      if (!n) return ReportUsage("tq780 set delay", "'" + *delay + "' is not a number");
      // 63 passes, a delay of 12.6 ms; a parsed 64 ends here and no packet is sent.
      if (*n > kMaxDelayFactor)
        return ReportUsage("tq780 set delay",
                           *delay + " is not in 0.." + std::to_string(kMaxDelayFactor));
      // The report is given this number and not the typed text, so 007 is shown as 7.
      const int value = static_cast<int>(*n);
      return SendSetting(ctx, "delay", std::to_string(value), kSettingDelay, value);
    };
  });
}

}  // namespace tq780::cli
