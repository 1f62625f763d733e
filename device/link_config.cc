/*
 * Finds the link value by asking its sources in order of precedence and stopping at the first that
 * gives one. ReadLinkFromFile has three outcomes, and ResolveLink depends on telling them apart: a
 * value ends the search, nothing without an error moves on to the next file, and nothing with an
 * error stops everything, even when a later file would be good. Each value travels with a text
 * saying who chose it, which callers put into their own messages.
 */
#include "device/link_config.h"

#include <sys/stat.h>
#include <toml++/toml.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tq780 {
namespace {

std::string Line(const toml::source_region& where) { return std::to_string(where.begin.line); }

// The file holds `link` alone. The message names the entry that comes first in the file.
std::string FirstUnknownEntry(const toml::table& table, const std::string& path) {
  const toml::key* first = nullptr;
  const toml::node* firstNode = nullptr;
  for (const auto& [key, node] : table) {
    if (key.str() == "link") continue;
    if (!first || key.source().begin < first->source().begin) {
      first = &key;
      firstNode = &node;
    }
  }
  if (!first) return {};
  const bool isTable = firstNode->is_table() || firstNode->is_array_of_tables();
  return path + ":" + Line(first->source()) + ": unknown " + (isTable ? "table [" : "key \"") +
         std::string(first->str()) + (isTable ? "]" : "\"") +
         "; the file holds only link, for example link = \"serio:serio0\"";
}

}  // namespace

std::string UserConfigPath() {
  // A variable set to nothing counts as unset here and in the lookups below.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    return std::string(x) + "/tq780/tq780.toml";
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::string(h) + "/.config/tq780/tq780.toml";
  return "";
}

std::string SystemConfigPath() {
  const char* etc = std::getenv("TQ780_ETC");
  return std::string(etc && *etc ? etc : "/etc") + "/tq780/tq780.toml";
}

std::optional<std::string> ReadLinkFromFile(const std::string& path, std::string* error) {
  struct stat st {};
  // The empty path is what UserConfigPath gives when neither variable is set; it counts as a
  // missing file.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  std::ifstream in(path);
  if (!in) {
    *error = path + ": cannot read: " + std::strerror(errno);
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  toml::table table;
  try {
    table = toml::parse(text.str(), path);
  } catch (const toml::parse_error& e) {
    *error = path + ":" + Line(e.source()) + ": " + std::string(e.description());
    return std::nullopt;
  }
  // A misspelt key or a table of its own would otherwise leave the link unset without a
  // word, and the run would go to the simulated keyboard.
  if (const std::string unknown = FirstUnknownEntry(table, path); !unknown.empty()) {
    *error = unknown;
    return std::nullopt;
  }
  const toml::node* link = table.get("link");
  if (!link) return std::nullopt;
  if (!link->is_string() || link->as_string()->get().empty()) {
    *error = path + ":" + Line(link->source()) +
             ": link must be a text such as \"sim\" or \"serio:serio0\"";
    return std::nullopt;
  }
  return link->as_string()->get();
}

std::optional<LinkSetting> ResolveLink(const std::optional<std::string>& override,
                                       std::string* error) {
  if (override) return LinkSetting{*override, "--link " + *override};
  if (const char* v = std::getenv("TQ780_LINK"); v && *v)
    return LinkSetting{v, std::string("TQ780_LINK=") + v};
  for (const std::string& path : {UserConfigPath(), SystemConfigPath()}) {
    // Fresh for each file, so the caller's `error` is touched only when the search fails.
    std::string fileError;
    if (auto value = ReadLinkFromFile(path, &fileError))
      return LinkSetting{*value, path + ": link = \"" + *value + "\""};
    if (!fileError.empty()) {
      *error = fileError;
      return std::nullopt;
    }
  }
  // The empty origin makes OpenLink name the bare value in its errors.
  return LinkSetting{"sim", ""};
}

// An empty override also comes back as "", so `error` is what marks a failure.
std::string ResolveLinkValue(const std::optional<std::string>& override, std::string* error) {
  const auto setting = ResolveLink(override, error);
  return setting ? setting->value : "";
}

}  // namespace tq780
