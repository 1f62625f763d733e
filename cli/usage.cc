/*
 * Turns a command line that could not be taken into two lines on standard error and the usage
 * status. ReportExtras and ReportParseError each word the problem and end in ReportUsage, with
 * CommandPath naming the command in both lines. They read what the parser left in the CLI::App, so
 * they belong after parse() has run. OneOf works earlier: its validator runs during the parse, and
 * its message comes back as the text of a validation error.
 */
#include "cli/usage.h"

#include <algorithm>
#include <cstdio>

#include "cli/context.h"
#include "protocol/nearest_name.h"

namespace tq780::cli {
namespace {

// Without a filter, get_subcommands() gives the commands parsed from the line, so the walk follows
// what was typed. With no command typed it gives back `app` itself.
const CLI::App* DeepestCommand(const CLI::App* app) {
  while (!app->get_subcommands().empty()) app = app->get_subcommands().front();
  return app;
}

// "tq780 set delay" for the deepest command given on the line.
std::string CommandPath(const CLI::App& app) {
  std::string path = "tq780";
  for (const CLI::App* sub = &app; !sub->get_subcommands().empty();) {
    sub = sub->get_subcommands().front();
    path += " " + sub->get_name();
  }
  return path;
}

// The filter that accepts everything makes CLI11 list the declared subcommands; called without one
// it would list those already parsed.
std::vector<std::string> CommandNames(const CLI::App* app) {
  std::vector<std::string> names;
  for (const CLI::App* sub : app->get_subcommands([](const CLI::App*) { return true; }))
    names.push_back(sub->get_name());
  return names;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The long options a word on the line of `at` could have meant: its own and those of the
// commands it stands under, which hand theirs down.
std::vector<std::string> OptionNames(const CLI::App* at) {
  std::vector<std::string> names;
  // get_parent() is null at the top app, which ends the climb. A slip in a shared option such as
  // --json is thus matched even after a subcommand.
  for (const CLI::App* app = at; app; app = app->get_parent()) {
    for (const CLI::Option* option : app->get_options()) {
      for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    }
  }
  return names;
}

// What a missing value is, from its help text: "the layout file" of "the layout file (…)".
std::string Missing(const CLI::Option& option) {
  std::string what = option.get_description();
  // "the keyboard link: sim or serio:NAME" is cut at the colon, loses its "the ", and with --link
  // becomes "no keyboard link was given (--link)".
  const size_t cut = what.find_first_of(":;,(");
  if (cut != std::string::npos) what.resize(cut);
  while (!what.empty() && what.back() == ' ') what.pop_back();
  if (what.rfind("the ", 0) == 0) what.erase(0, 4);
  std::string text = "no " + what + " was given";
  if (!option.get_lnames().empty()) text += " (--" + option.get_lnames().front() + ")";
  return text;
}

}  // namespace

int ReportUsage(const std::string& command, const std::string& text) {
  std::fprintf(stderr, "%s: %s\nRun '%s --help' for its usage.\n", command.c_str(), text.c_str(),
               command.c_str());
  return kUsage;
}

int ReportExtras(const CLI::App& app, const std::vector<std::string>& extra) {
  const CLI::App* at = DeepestCommand(&app);
  const std::vector<std::string> commands = CommandNames(at);
  std::string text;
  // Only the first leftover word is reported; an empty list means that the line ended before a
  // command was named.
  if (extra.empty()) {
    text = !commands.empty() ? "give one of its commands: " + Joined(commands) : "nothing to do";
  } else if (extra.front().rfind("-", 0) == 0 && extra.front().size() > 1) {
    // The value is cut off so that "--dat=x" is compared as "--dat". A lone "-" fails the size
    // test above and is treated as a plain word.
    const std::string word = extra.front().substr(0, extra.front().find('='));
    text = "unknown option '" + word + "'" + DidYouMean(word, OptionNames(at));
  } else if (!commands.empty()) {
    const std::string nearest = NearestName(extra.front(), commands);
    text = "'" + extra.front() + "' is not a command" +
           (nearest.empty() ? "; the commands are " + Joined(commands)
                            : "; did you mean '" + nearest + "'?");
  } else {
    text = "'" + extra.front() + "' was not expected";
  }
  return ReportUsage(CommandPath(app), text);
}

CLI::Validator OneOf(std::vector<std::string> names, std::string what) {
  std::string listed;
  for (const std::string& name : names) listed += (listed.empty() ? "" : ",") + name;
  // The lambda holds copies of both arguments because the validator outlives this call. An empty
  // string tells CLI11 that the value is accepted; the comparison is exact, so "On" does not pass
  // for "on".
  return CLI::Validator(
      [names, what](std::string& value) -> std::string {
        if (std::find(names.begin(), names.end(), value) != names.end()) return {};
        const std::string nearest = NearestName(value, names);
        return "'" + value + "' is not " + what + "; " +
               (nearest.empty() ? "give " + Joined(names) : "did you mean '" + nearest + "'?");
      },
      "{" + listed + "}");
}

int ReportParseError(const CLI::App& app, const CLI::ParseError& error) {
  // CLI11 also raises this error for a missing subcommand. Then no required option may turn up
  // empty, and the parser's own text is used below.
  if (dynamic_cast<const CLI::RequiredError*>(&error)) {
    for (const CLI::Option* option : DeepestCommand(&app)->get_options()) {
      if (option->get_required() && option->count() == 0) {
        return ReportUsage(CommandPath(app), Missing(*option));
      }
    }
  }
  std::string text = error.what();
  if (dynamic_cast<const CLI::ValidationError*>(&error)) {
    // A value's placeholder ("TYPE: ") says nothing to the operator; an option's name does.
    for (const CLI::Option* option : DeepestCommand(&app)->get_options()) {
      const std::string name = option->get_name() + ": ";
      if (option->get_positional() && text.rfind(name, 0) == 0) text.erase(0, name.size());
    }
  }
  return ReportUsage(CommandPath(app), text);
}

}  // namespace tq780::cli
