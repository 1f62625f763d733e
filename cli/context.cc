#include "cli/context.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "console/data_files.h"

namespace tq780::cli {

std::string Context::keyboard() const {
  if (linkName_ == LinkDisplayName("sim")) return "the " + linkName_;
  return "the keyboard on " + linkName_;
}

bool Context::ResolveLink(std::string* error) {
  std::optional<std::string> given;
  if (!options.link.empty()) given = options.link;
  const std::optional<LinkSetting> setting = tq780::ResolveLink(given, error);
  if (!setting) return false;
  linkValue_ = setting->value;
  linkOrigin_ = setting->origin;
  linkName_ = LinkDisplayName(linkValue_);
  // The port driver, which the layouts' downloads go through, takes the same link.
  ::setenv("TQ780_LINK", linkValue_.c_str(), 1);
  return true;
}

bool Context::OpenLink(std::string* error) {
  if (!ResolveLink(error)) return false;
  link_ = tq780::OpenLink(linkValue_, linkOrigin_);
  if (!link_.port) {
    *error = link_.error;
    return false;
  }
  console_ = std::make_unique<console::Console>(*link_.port, keys_);
  if (options.data.empty()) console_->dataFolders = console::DataFoldersFromEnvironment();
  return true;
}

std::string Context::DataPath(const std::string& name) const {
  if (options.data.empty())
    return console::FindDataFile(console::DataFoldersFromEnvironment(), name);
  return WorkPath(name);
}

std::string Context::WorkPath(const std::string& name) const {
  if (options.data.empty() || options.data == ".") return name;
  return options.data + "/" + name;
}

void Context::Report(const Outcome& outcome) const {
  if (options.json) {
    nlohmann::json j = outcome.fields;
    j["status"] = outcome.status;
    j["message"] = outcome.text;
    if (!linkName_.empty()) j["link"] = linkName_;
    std::printf("%s\n", j.dump().c_str());
    std::fflush(stdout);
    return;
  }
  if (outcome.status != kDone) {
    std::fprintf(stderr, "tq780: %s\n", outcome.text.c_str());
  } else if (!options.quiet) {
    std::printf("%s\n", outcome.text.c_str());
    std::fflush(stdout);
  }
}

void Context::Note(const std::string& text) const {
  if (options.quiet || options.json) return;
  std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace tq780::cli
