/*
 * Lets commands choose and open the keyboard link, find data files and tell their results.
 * Choosing the link fills its value, origin and name once; opening it builds the port's byte link
 * and then the session the transfers run on. Results pass through Told, which can turn a refusal
 * into a link failure, before they are printed as one JSON line or as plain text. Strings bound
 * for JSON are escaped first, so that bytes in another encoding cannot spoil the line.
 */
#include "cli/context.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "cli/commands.h"
#include "cli/verdict_outcome.h"
#include "keyboard/data_files.h"
#include "protocol/printable.h"

namespace tq780::cli {
namespace {

// The length of the UTF-8 character at the front of `text`, 0 when it is none: overlong
// forms, surrogates and values past U+10FFFF are no characters.
std::size_t Utf8Length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Reads the first byte unchecked, so `text` must not be empty; the loop in EscapeNonUtf8 ensures
  // that.
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  // C0 and C1 are left out because they could only start overlong forms of characters below 80.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 followed by less than A0 would be an overlong form of a value below U+0800; ED followed
    // by more than 9F would be a surrogate, as ED A0 80 is U+D800.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size is compared first, so that no byte past the end is read: E2 82 at the end of a text
  // needs three bytes, has two, and gives 0.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// After a bad byte the scan goes on at the very next one, so a good character behind it is kept:
// E2 41 becomes \xE2 and then A.
std::string EscapeNonUtf8(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const std::size_t length = Utf8Length(text);
    if (length == 0) {
      // Four characters and the closing zero.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[0]));
      out += escaped;
      text.remove_prefix(1);
    } else {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return out;
}

// Rebuilds the value with its strings and object keys escaped at every depth, because dump()
// throws on a string that is not UTF-8. Numbers, booleans and null are returned as they are.
nlohmann::json Escaped(const nlohmann::json& value) {
  if (value.is_string()) return EscapeNonUtf8(value.get_ref<const std::string&>());
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& item : value) out.push_back(Escaped(item));
    return out;
  }
  if (value.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, item] : value.items()) out[EscapeNonUtf8(key)] = Escaped(item);
    return out;
  }
  return value;
}

}  // namespace

std::string JsonLine(const nlohmann::json& value) { return Escaped(value).dump(); }

std::string Context::keyboard() const {
  return linkReal_ ? "the keyboard on " + linkName_ : "the " + linkName_;
}

bool Context::ResolveLink(std::string* error) {
  if (!resolved_) {
    // Set before the look, so a failure is not tried again: its reason stays in resolveError_ and
    // later calls return it.
    resolved_ = true;
    std::optional<std::string> given;
    // An empty option counts as not given, which leaves the choice to the other sources.
    if (!options.link.empty()) given = options.link;
    if (const auto setting = tq780::ResolveLink(given, &resolveError_)) {
      linkValue_ = setting->value;
      linkOrigin_ = setting->origin;
      const LinkFacts facts = DescribeLink(linkValue_);
      linkName_ = facts.name;
      linkReal_ = facts.real;
    }
  }
  if (!resolveError_.empty()) {
    *error = resolveError_;
    return false;
  }
  return true;
}

bool Context::OpenLink(std::string* error) {
  // The session is made last, so its presence means that the whole chain stands. After a failed
  // opening it is still null, and the next call tries again.
  if (session_) return true;
  if (!ResolveLink(error)) return false;
  LinkChoice choice = tq780::OpenLink(linkValue_, linkOrigin_);
  if (!choice.link) {
    *error = choice.error;
    return false;
  }
  // Each layer is built on the one before. The members are declared in this order too, so they are
  // destroyed from the session down to the link.
  link_ = std::move(choice.link);
  byteLink_ = std::make_unique<ByteLink>(link_->port());
  session_ = std::make_unique<keyboard::Session>(*byteLink_);
  return true;
}

std::string Context::DataPath(const std::string& name) const {
  if (options.data.empty())
    return keyboard::FindDataFile(keyboard::DataFoldersFromEnvironment(), name);
  return WorkPath(name);
}

std::string Context::WorkPath(const std::string& name) const {
  // "." gives the bare name, as no folder does; with "cod" the name "a" becomes "cod/a".
  if (options.data.empty() || options.data == ".") return name;
  return options.data + "/" + name;
}

std::string Context::CodFileProblem(const std::string& name, const std::string& status,
                                    const std::string& problem) const {
  if (status.rfind("MISSING", 0) == 0) {
    const std::vector<std::string> folders = options.data.empty()
                                                 ? keyboard::DataFoldersFromEnvironment()
                                                 : std::vector<std::string>{options.data};
    return name + " is missing: it is not in " + keyboard::DescribeDataFolders(folders);
  }
  // The reader's problem names the file in the console's capitals; a person reads it here.
  std::string why = CodProblem(status);
  // Drops all up to the first ": ", so "X: bad line" adds "(bad line)"; a problem without one adds
  // nothing.
  if (const std::size_t colon = problem.find(": "); colon != std::string::npos) {
    why += " (" + problem.substr(colon + 2) + ")";
  }
  return DataPath(name) + ": " + why;
}

Outcome Context::Told(const Outcome& outcome) const {
  // Before a link is open there is no trouble to ask for. An outcome already turned into
  // kLinkError passes unchanged, so Report and ResultJson can both call this on the same result.
  if (outcome.status != kRefused || !link_) return outcome;
  const std::string trouble = link_->trouble();
  if (trouble.empty()) return outcome;
  Outcome told = outcome;
  told.status = kLinkError;
  told.text = trouble + "; " + keyboard() + " refuses every byte until it can keep them (" +
              outcome.text + ")";
  return told;
}

int Context::ToldStatus(int status) const {
  // Only the status matters here, so the texts stay empty and the rule is kept in Told alone.
  Outcome outcome;
  outcome.status = status;
  return Told(outcome).status;
}

nlohmann::json Context::ResultJson(const Outcome& given) const {
  const Outcome outcome = Told(given);
  // The command's own members go in first; the common ones set below replace any of the same name,
  // except "result".
  nlohmann::json j = outcome.fields;
  j["status"] = outcome.status;
  // diff says "differ" itself: its status 1 is an answer, not a failure.
  if (!j.contains("result")) j["result"] = ResultName(outcome.status);
  j["message"] = outcome.text;
  // Null until a link has been chosen.
  j["link"] = linkName_.empty() ? nlohmann::json() : nlohmann::json(linkName_);
  j["warnings"] = outcome.warnings;
  return j;
}

void Context::Report(const Outcome& given) const {
  const Outcome outcome = Told(given);
  if (options.json && outcome.status != kUsage) {
    std::printf("%s\n", JsonLine(ResultJson(outcome)).c_str());
    std::fflush(stdout);
    return;
  }
  // A warning says what was not done in full, so --quiet keeps it.
  for (const std::string& w : outcome.warnings)
    std::fprintf(stderr, "tq780: warning: %s\n", PrintableMessage(w).c_str());
  // Messages name files, their contents and configuration values: nothing of them may act on
  // the terminal.
  if (outcome.status != kDone) {
    std::fprintf(stderr, "tq780: %s\n", PrintableMessage(outcome.text).c_str());
  } else if (!options.quiet) {
    std::printf("%s\n", PrintableMessage(outcome.text).c_str());
    std::fflush(stdout);
  }
}

bool OpenLinkOrReport(Context& ctx, int* status, const nlohmann::json& fields) {
  std::string error;
  if (ctx.OpenLink(&error)) return true;
  Outcome out = LinkFailure(ctx, error);
  // Replaces whatever fields the failure came with by the caller's.
  out.fields = fields;
  ctx.Report(out);
  *status = kLinkError;
  return false;
}

void Context::Note(const std::string& text) const {
  if (options.quiet || options.json) return;
  std::fprintf(stderr, "%s\n", PrintableMessage(text).c_str());
}

}  // namespace tq780::cli
