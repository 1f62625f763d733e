// What every command of tq780 shares: the options that hold everywhere, the link to the
// keyboard, the console state the transfers run on, and the way results are reported.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "console/console.h"
#include "device/link_config.h"
#include "device/link_select.h"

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

// One result: its exit status, a line for a person, and the same as JSON members.
struct Outcome {
  int status = kDone;
  std::string text;
  nlohmann::json fields = nlohmann::json::object();
};

class Context {
 public:
  Options options;

  // Chooses the link (--link over TQ780_LINK over the configuration files) for this program
  // and the port driver it loads, and names it; nothing is opened. False (with the reason)
  // when a configuration file is not good.
  bool ResolveLink(std::string* error);
  // Opens the link once. False (with the reason in `error`) when it cannot be opened.
  bool OpenLink(std::string* error);
  // How messages name the link in use: "simulated keyboard", "serio0".
  const std::string& linkName() const { return linkName_; }
  // The keyboard in a sentence: "the simulated keyboard", "the keyboard on serio0".
  std::string keyboard() const;
  console::Console& console() { return *console_; }
  // The open link's controller port, when the link sees bytes the keyboard sends on its
  // own (a real port; the simulated keyboard is never plugged in).
  ControllerPort* plugInPort() { return link_.port && !link_.sim ? link_.port.get() : nullptr; }

  // Where a data file the program reads is: in the --data folder, else the first of the
  // data folders that has it (console/data_files.h).
  std::string DataPath(const std::string& name) const;
  // Where a file the program writes as well is: in the --data folder, else in the working
  // folder; never looked up elsewhere.
  std::string WorkPath(const std::string& name) const;

  // Prints the result: JSON on standard output with --json, else the line on standard
  // output (standard error when it failed). --quiet keeps only failures.
  void Report(const Outcome& outcome) const;
  // A note for a person on standard error, unless --quiet or --json.
  void Note(const std::string& text) const;

 private:
  class NoKeys : public console::KeyInput {
   public:
    std::string ReadKey(bool) override { return std::string(1, '\r'); }
  };

  LinkChoice link_;
  std::string linkValue_;
  std::string linkOrigin_;
  std::string linkName_;
  NoKeys keys_;
  std::unique_ptr<console::Console> console_;
};

}  // namespace tq780::cli
