// What every command of tq780 shares: the options that hold everywhere, the link to the
// keyboard with the session the transfers run on, and the way results are reported.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "device/link_config.h"
#include "device/link_select.h"
#include "keyboard/session.h"
#include "protocol/byte_link.h"

namespace tq780::cli {

// Exit statuses.
enum Status : int {
  kDone = 0,
  kRefused = 1,  // the keyboard refused a byte or did not answer
  kUsage = 2,
  kFileError = 3,  // a file cannot be read, written or parsed
  kLinkError = 4,  // the link cannot be opened
};

struct Options {
  std::string link;  // over the configuration and TQ780_LINK when set
  // Where the COD files are found: empty, in the data folders (the working folder, then the
  // user's and the installed data); else in this folder only.
  std::string data;
  bool json = false;
  bool quiet = false;
};

// One result: its exit status, a line for a person, what it could not do in full, and the
// same as JSON members.
struct Outcome {
  int status = kDone;
  std::string text;
  std::vector<std::string> warnings;
  nlohmann::json fields = nlohmann::json::object();
};

// One line of JSON. A byte that is no part of a UTF-8 character (a file name in another
// encoding) is written as the four characters \xHH, so that the line is always JSON.
std::string JsonLine(const nlohmann::json& value);

class Context {
 public:
  Options options;

  // Chooses the link (--link over TQ780_LINK over the configuration files) for this program
  // and names it; nothing is opened. False (with the reason) when a configuration file is
  // not good. Only the first call looks.
  bool ResolveLink(std::string* error);
  // Opens the link once. False (with the reason in `error`) when it cannot be opened.
  bool OpenLink(std::string* error);
  // How messages name the link in use: "simulated keyboard", "serio0".
  const std::string& linkName() const { return linkName_; }
  // The link's value as chosen: "sim", "serio:serio0"; what the ledger files it under.
  const std::string& linkValue() const { return linkValue_; }
  // The keyboard in a sentence: "the simulated keyboard", "the keyboard on serio0".
  std::string keyboard() const;
  // The session on the open link.
  keyboard::Session& session() { return *session_; }
  // The open link's controller port, when the link sees bytes the keyboard sends on its
  // own (a real port; the simulated keyboard is never plugged in).
  ControllerPort* plugInPort() { return link_ && link_->real() ? &link_->port() : nullptr; }
  // What the open link's keyboard sends when its keys are pressed (verify); null, with the
  // reason, where it cannot be heard.
  std::unique_ptr<KeyPresses> ListenForPresses(std::string* error) {
    return link_->ListenForPresses(error);
  }
  // Whether the link chosen is a real keyboard (Link::real), known before it is opened.
  bool linkIsReal() const { return linkReal_; }

  // Where a data file the program reads is: in the --data folder, else the first of the
  // data folders that has it (keyboard/data_files.h).
  std::string DataPath(const std::string& name) const;
  // Where a file the program writes as well is: in the --data folder, else in the working
  // folder; never looked up elsewhere.
  std::string WorkPath(const std::string& name) const;

  // Why a COD file of the data folders cannot be used, from the COD reader's status and
  // problem; a missing one names every folder it was looked for in.
  std::string CodFileProblem(const std::string& name, const std::string& status,
                             const std::string& problem) const;

  // Prints the result: JSON on standard output with --json (status, result, message, link,
  // warnings and the command's members), else the warnings and the line: on standard
  // output when it succeeded, on standard error when it failed. --quiet drops the success
  // line only. A usage error is never JSON: there is no result.
  void Report(const Outcome& outcome) const;
  // The JSON object of a result.
  nlohmann::json ResultJson(const Outcome& outcome) const;
  // The outcome as it is told: a refusal that came from the link's own trouble (the
  // simulated keyboard cannot write its state file) is a link failure, naming the trouble.
  Outcome Told(const Outcome& outcome) const;
  // The exit status of a command that ended with `status`, told the same way.
  int ToldStatus(int status) const;
  // A note for a person on standard error, unless --quiet or --json.
  void Note(const std::string& text) const;

 private:
  std::unique_ptr<Link> link_;
  bool resolved_ = false;
  std::string resolveError_;
  std::string linkValue_;
  std::string linkOrigin_;
  std::string linkName_;
  bool linkReal_ = false;
  std::unique_ptr<ByteLink> byteLink_;
  std::unique_ptr<keyboard::Session> session_;
};

}  // namespace tq780::cli
