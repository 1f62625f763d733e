// tq780 manufacture [--position-codes FILE]: the console's manufacture run, position codes,
// the six settings at 0 and the U.S. keyboard type with its table, in one pass.
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/early_end.h"
#include "cli/progress.h"
#include "cli/verdict_outcome.h"
#include "keyboard/data_files.h"
#include "keyboard/keyboard_types.h"
#include "keyboard/manufacture.h"

namespace tq780::cli {
namespace {

// Programs a keyboard in three steps and reports how each one ended. All input is read and checked
// before the link is opened, so a bad file sends nothing. SendManufactureSteps then does the
// sending and calls back through hooks, which move the progress display and note a port error and
// the step in which the session ended. Those notes and the verdicts are afterwards sorted into
// done, failed and not sent. The step number indexes these names, the byte counts and the verdicts
// alike, so the three must keep one order.
constexpr const char* kStepNames[keyboard::kManufactureSteps] = {"position codes", "settings",
                                                                 "keyboard type"};

// read.numbers counts the numbers accepted before the fault, so the faulty item is the one after
// it: with 12 read, the message names item 13. For a file that is too short the count is given as
// it stands.
std::string PositionFileProblem(const keyboard::PositionFileRead& read) {
  using E = keyboard::PositionFileError;
  switch (read.error) {
    case E::kMissing:
      return "no such file";
    case E::kEmpty:
      return "the file is empty";
    case E::kNotNumbers:
      return "item " + std::to_string(read.numbers + 1) +
             " is not a whole number (a key map, not position codes?)";
    case E::kOutOfRange:
      return "number " + std::to_string(read.numbers + 1) + " is not 0..255";
    case E::kTooFew:
      return "it holds " + std::to_string(read.numbers) + " numbers, 84 are needed";
    default:
      return "cannot be read";
  }
}

// The message promises that nothing was sent, so this may be called only before the link is
// opened, as both calls in RunManufacture are.
int ReportPositionFileProblem(Context& ctx, Outcome& out, const std::string& path,
                              const keyboard::PositionFileRead& read) {
  out.status = kFileError;
  out.text = path + ": " + PositionFileProblem(read) + "; nothing was sent";
  ctx.Report(out);
  return out.status;
}

int RunManufacture(Context& ctx, const std::string& positionFile) {
  Outcome out;
  out.fields = {{"command", "manufacture"}};
  // Without a file named, TQ780.KEY of the working (or --data) folder is used, and made when
  // it is missing, as the console does; a file named on the command line must be there.
  const bool named = !positionFile.empty();
  const std::string path = named ? positionFile : ctx.WorkPath(keyboard::kPositionCodeFile);
  out.fields["positionCodes"] = path;
  keyboard::ManufactureCodes m;
  // A named file is only read here, never made, and its fault is reported ahead of any fault in
  // the U.S. table.
  if (named) m.read = keyboard::ReadPositionCodeFile(path, &m.codes);
  if (named && !m.usable()) return ReportPositionFileProblem(ctx, out, path, m.read);
  std::string reason, problem;
  // The U.S. table is checked before anything is sent or the position code file made, so a missing
  // file programs nothing and leaves no new TQ780.KEY behind.
  keyboard::CodTable table{};
  if (!keyboard::ReadKeyboardTypeTable(keyboard::kUsChoice, ctx.options.data,
                                       keyboard::DataFoldersFromEnvironment(), &table, &reason,
                                       &problem)) {
    out.status = kFileError;
    out.text = ctx.CodFileProblem(keyboard::kUsCodFile, reason, problem) + "; nothing was sent";
    ctx.Report(out);
    return out.status;
  }
  // This call may create the file, which is why it waits until the table has been read.
  if (!named) m = keyboard::ReadManufactureCodes(path, {});
  if (!m.usable()) return ReportPositionFileProblem(ctx, out, path, m.read);
  // The codes are already in memory, so a failed write is a warning and does not stop the run.
  if (m.writeFailed)
    out.warnings.push_back(path + ": could not be written; its codes are sent all the same");
  int status;
  // On failure the link's outcome has been reported and status set; the fields go along so that
  // the report still names the command and the position codes.
  if (!OpenLinkOrReport(ctx, &status, out.fields)) return status;
  keyboard::Session& session = ctx.session();
  EndEarly(session);
  std::string portError;
  keyboard::ManufactureHooks hooks;
  hooks.note = [&portError](int, const std::string& why) { portError = why; };
  // The step in which the transfer ended early (-1: none).
  int endedIn = -1;
  // Built from the codes and the table about to be sent, these sizes give the progress display its
  // total and each step its starting point.
  const std::size_t stepBytes[keyboard::kManufactureSteps] = {
      keyboard::PositionCodeBytes(m.codes).size(), keyboard::SettingBytes().size(),
      keyboard::KeyboardTypeBytes(kTypeUs, table).size()};
  Progress progress(ProgressMode(ctx.options.quiet || ctx.options.json),
                    keyboard::kManufactureSteps, stepBytes[0] + stepBytes[1] + stepBytes[2]);
  std::size_t sent = 0;
  hooks.begin = [&](int step) {
    // `sent` is passed on before this step's size is added, so it is the offset at which the step
    // starts: steps of 100, 30 and 50 bytes would start at 0, 100 and 130.
    progress.Part(step + 1, kStepNames[step], sent);
    sent += stepBytes[step];
  };
  hooks.end = [&](int step, bool) {
    // Only the first step that finds the session ended is kept; without the test on endedIn a
    // later call would move the mark, and unsent steps would be reported as failed.
    if (endedIn < 0 && session.ended()) endedIn = step;
  };
  const keyboard::ManufactureVerdicts verdicts = keyboard::SendManufactureSteps(
      session, m.codes,
      [&table](std::span<const std::int16_t>* us, std::string*) {
        *us = table;
        return true;
      },
      hooks);
  progress.Finish();
  nlohmann::json steps = nlohmann::json::array();
  std::string failed, done, notSent;
  auto add = [](std::string& list, const char* name) {
    list += std::string(list.empty() ? "" : ", ") + name;
  };
  for (int i = 0; i < keyboard::kManufactureSteps; ++i) {
    // With endedIn = 1, step 0 keeps its own verdict, step 1 is where the transfer ended and step
    // 2 was not sent. With -1 no step counts as unsent.
    const bool unsent = endedIn >= 0 && i > endedIn;
    const bool stoppedHere = i == endedIn && session.stopped();
    const bool ok = verdicts[static_cast<std::size_t>(i)].ok();
    // The order of the tests matters: an unsent step has no verdict worth reading, and a step cut
    // off by a stop is called stopped, not failed.
    steps.push_back({{"step", kStepNames[i]},
                     {"result", unsent        ? "not sent"
                                : stoppedHere ? "stopped"
                                : ok          ? "ok"
                                              : "failed"}});
    if (unsent) {
      add(notSent, kStepNames[i]);
    } else if (!ok) {
      add(failed, kStepNames[i]);
    } else {
      add(done, kStepNames[i]);
    }
  }
  out.fields["steps"] = steps;
  const std::string rest = notSent.empty() ? "" : "; " + notSent + " not sent";
  // A stop is reported ahead of port errors and refusals, since the step it cut short may also be
  // listed as failed.
  if (session.stopped()) {
    std::string what = done.empty() ? "" : done + " sent";
    if (endedIn >= 0) {
      what += std::string(what.empty() ? "" : "; ") + kStepNames[endedIn] + " stopped after " +
              std::to_string(verdicts[static_cast<std::size_t>(endedIn)].acknowledged / 5) +
              " of its " + std::to_string(stepBytes[endedIn] / 5) + " packets";
    }
    if (what.empty()) what = "nothing was sent";
    // This is a new Outcome that takes nothing over from `out`, so the command and the steps are
    // set on it again.
    Outcome stopped = StoppedOutcome("manufacture: " + what + rest);
    stopped.fields["command"] = "manufacture";
    stopped.fields["steps"] = steps;
    ctx.Report(stopped);
    return stopped.status;
  }
  if (!portError.empty()) {
    // Only status and text are taken from the link's outcome, so `out` keeps its steps and any
    // warning about the position code file.
    const Outcome link = LinkFailure(ctx, portError);
    out.status = link.status;
    out.text = link.text;
  } else if (!failed.empty()) {
    out.status = kRefused;
    out.text = "manufacture: " + failed + " not accepted by " + ctx.keyboard();
    // Only the first verdict that gave up adds its reason; the steps that failed are already named
    // in the text.
    for (const keyboard::Verdict& v : verdicts) {
      if (!v.gaveUp()) continue;
      out.text += " (" + GaveUpWhy(v) + ")";
      break;
    }
    out.text += rest;
  } else {
    out.text =
        "manufacture: position codes, settings and keyboard type accepted by " + ctx.keyboard();
  }
  ctx.Report(out);
  return out.status;
}

}  // namespace

void AddManufactureCommand(CLI::App& app, Context& ctx, Run& run) {
  // Without the option the string stays empty, which RunManufacture takes as the sign to use the
  // default file.
  auto file = std::make_shared<std::string>();
  CLI::App* sub = app.add_subcommand(
      "manufacture", "Program a new keyboard: position codes, settings at 0, U.S. type");
  sub->add_option(
      "--position-codes", *file,
      "text file of 84 position codes (default: TQ780.KEY in the working folder, or in --data)");
  sub->callback([&ctx, &run, file] { run = [&ctx, file] { return RunManufacture(ctx, *file); }; });
}

}  // namespace tq780::cli
