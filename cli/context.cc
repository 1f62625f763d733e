#include "cli/context.h"

#include <cstdio>
#include <cstdlib>

namespace tq780::cli {

std::string LinkDisplayName(const std::string& value) {
  if (value.empty() || value == "sim") return "simulated keyboard";
  if (value.rfind("serio:", 0) == 0) return value.substr(6);
  return value;
}

std::string Context::keyboard() const {
  if (linkName_ == "simulated keyboard") return "the " + linkName_;
  return "the keyboard on " + linkName_;
}

void Context::ResolveLink() {
  // The port driver, which the layouts' downloads go through, reads the same variable.
  if (!options.link.empty()) ::setenv("TQ780_LINK", options.link.c_str(), 1);
  const char* value = std::getenv("TQ780_LINK");
  linkName_ = LinkDisplayName(value ? value : "");
}

bool Context::OpenLink(std::string* error) {
  ResolveLink();
  link_ = OpenLinkFromEnv();
  if (!link_.port) {
    *error = link_.error;
    return false;
  }
  console_ = std::make_unique<console::Console>(*link_.port, keys_);
  return true;
}

std::string Context::DataPath(const std::string& name) const {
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
