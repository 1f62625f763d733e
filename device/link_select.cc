#include "device/link_select.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device/link_config.h"
#include "device/link_trace.h"
#include "device/serio_port.h"
#include "device/sim_controller.h"
#include "device/sim_presses.h"
#include "protocol/account_home.h"
#include "protocol/frames.h"
#include "protocol/saved_file.h"

namespace tq780 {
namespace {

const char* Env(const char* name) { return std::getenv(name); }

// Makes each folder on the way down: for "/a/b" first "/a", then "/a/b". Results are ignored
// because a folder that exists fails too; one that could not be made shows in the access check of
// OpenSimFromEnv.
void MakeDirs(const std::string& dir) {
  for (std::size_t i = 1; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') ::mkdir(dir.substr(0, i).c_str(), 0755);
  }
}

// A port name becomes a path under sysfs: nothing that could climb out of its folder.
bool GoodPortName(const std::string& name) {
  // The dot rule keeps out "." and ".."; the slash fails the character check below.
  if (name.empty() || name.size() > 32 || name[0] == '.') return false;
  for (char ch : name) {
    // isalnum is undefined for negative values, which a plain char above 127 can be.
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '-' && ch != '.')
      return false;
  }
  return true;
}

constexpr const char* kSimName = "simulated keyboard";

class SimLink : public Link {
 public:
  explicit SimLink(std::unique_ptr<sim::SimController> controller)
      : Link(kSimName, false), controller_(std::move(controller)) {}
  ControllerPort& port() override { return *controller_; }
  TypingKeyboard* typing() override { return controller_.get(); }
  std::string trouble() override { return controller_->keyboard().saveError(); }
  std::unique_ptr<KeyPresses> ListenForPresses(std::string* error) override {
    return sim::ListenForPresses(controller_->keyboard().statePath(), error);
  }

 private:
  std::unique_ptr<sim::SimController> controller_;
};

// A real keyboard's keys: its bytes as they come while the port is borrowed; its presses are
// told apart by the time between them.
class SerioPresses : public KeyPresses {
 public:
  explicit SerioPresses(SerioPort& port) : port_(port), set1_(port.TranslatesToSet1()) {}
  int fd() const override { return port_.deviceFd(); }
  Arrival Read() override { return {port_.TakeKeystrokes(), false, set1_}; }

 private:
  SerioPort& port_;
  bool set1_;
};

class SerioLink : public Link {
 public:
  // `port` is `serio` itself or a trace around it.
  SerioLink(std::string name, std::unique_ptr<ControllerPort> port, SerioPort* serio)
      : Link(std::move(name), true), port_(std::move(port)), serio_(serio) {}
  ControllerPort& port() override { return *port_; }
  void KeepRepeatRate(std::uint8_t parameter) override { serio_->KeepTypematic(parameter); }
  std::unique_ptr<KeyPresses> ListenForPresses(std::string* error) override {
    if (serio_->deviceFd() < 0) {
      *error = "the port " + name() + " is not borrowed";
      return nullptr;
    }
    return std::make_unique<SerioPresses>(*serio_);
  }

 private:
  std::unique_ptr<ControllerPort> port_;
  // Not owned: it points to the port that port_ holds, directly or inside the trace, and is needed
  // because port_ knows only the ControllerPort interface.
  SerioPort* serio_;
};

// The simulated keyboard takes no argument; the parameters are there to fit LinkKind::open.
LinkChoice OpenSim(const std::string&, const std::string&) { return OpenSimFromEnv(); }

LinkChoice OpenSerio(const std::string& name, const std::string& said) {
  LinkChoice choice;
  if (!GoodPortName(name)) {
    choice.error = said + ": name the port, for example serio:serio0";
    return choice;
  }
  SerioPaths paths = SerioPathsFromEnv();
  if (!paths.refused.empty()) {
    choice.error = said + ": " + paths.refused;
    return choice;
  }
  auto port = std::make_unique<SerioPort>(name, std::move(paths), SerioReadCostFromEnv());
  // A missing port, a port that is not a keyboard's or a missing permission shows at once;
  // the port itself is borrowed only for each transfer.
  std::string error;
  if (!port->Probe(&error)) {
    choice.error = said + ": " + error;
    return choice;
  }
  const TracePath trace = TracePathFromEnv();
  if (!trace.path.empty()) {
    std::string why;
    std::FILE* t = OpenTrace(trace.path, &why);
    if (!t) {
      choice.error = std::string(trace.variable) + ": " + why;
      return choice;
    }
    std::fclose(t);
  }
  SerioPort* serio = port.get();
  // The port is always behind a TracingPort (one without a file writes nothing), which also
  // tells the byte link of a self-test code the keyboard sent on its own.
  auto traced = std::make_unique<TracingPort>(std::move(port), trace.path);
  auto restarted = std::make_shared<bool>(false);
  traced->WatchRestarts(restarted);
  // Bytes that came in and went to the system are in the record too, in their place.
  std::shared_ptr<TraceFile> passedOn;
  if (!trace.path.empty()) passedOn = std::make_shared<TraceFile>(trace.path);
  serio->SetPassedOn([passedOn, restarted](std::uint8_t b) {
    if (passedOn) passedOn->Write("rx", b);
    if (b == kSelfTestPassed) *restarted = true;
  });
  choice.link = std::make_unique<SerioLink>(name, std::move(traced), serio);
  return choice;
}

struct LinkKind {
  const char* name;  // a name ending in ':' takes an argument after it
  const char* shown;
  const char* named;  // its name for people; null: the argument
  bool real;
  LinkChoice (*open)(const std::string& argument, const std::string& said);
};

constexpr LinkKind kLinks[] = {
    {"sim", "sim", kSimName, false, OpenSim},
    {"serio:", "serio:NAME (for example serio:serio0)", nullptr, true, OpenSerio},
};

const LinkKind* FindLink(const std::string& value, std::string* argument) {
  for (const LinkKind& k : kLinks) {
    const std::string name = k.name;
    // A name with a colon matches as a prefix, any other only as a whole: "serio:serio0" leaves
    // "serio0" after 6 characters, "sim" leaves "", and "simx" matches nothing. "serio:" alone
    // matches with an empty argument, which GoodPortName then refuses.
    if (name.back() == ':' ? value.rfind(name, 0) == 0 : value == name) {
      *argument = value.substr(name.back() == ':' ? name.size() : value.size());
      return &k;
    }
  }
  return nullptr;
}

}  // namespace

std::string AcceptedLinkValues() {
  std::string names;
  for (const LinkKind& k : kLinks) names += (names.empty() ? "" : ", ") + std::string(k.shown);
  return names;
}

LinkChoice OpenLink(const std::string& value, const std::string& origin) {
  const std::string said = origin.empty() ? value : origin;
  std::string argument;
  const LinkKind* kind = FindLink(value, &argument);
  if (!kind) {
    LinkChoice choice;
    choice.error = said + ": not a known link; accepted values: " + AcceptedLinkValues();
    return choice;
  }
  return kind->open(argument, said);
}

LinkFacts DescribeLink(const std::string& value) {
  std::string argument;
  const LinkKind* kind = FindLink(value, &argument);
  // An unknown value is shown as it was given and counts as not real; the error is left to
  // OpenLink.
  if (!kind) return {value, false};
  return {kind->named ? kind->named : argument, kind->real};
}

std::string DefaultSimStatePath() {
  std::string base;
  if (const char* x = Env("XDG_STATE_HOME"); x && *x) {
    base = x;
  } else if (const char* h = Env("HOME"); h && *h) {
    base = std::string(h) + "/.local/state";
  } else if (const std::string home = AccountHome(); !home.empty()) {
    base = (home == "/" ? "" : home) + "/.local/state";
  } else {
    return "";
  }
  return base + "/tq780/sim-keyboard.json";
}

namespace {

// The file a symbolic link leads to, also one not made yet: the state is saved by renaming a
// new file over it, which would put a file in place of the link and leave its target behind.
// Its lock and journal then lie beside the file itself, where every name of it finds them.
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40 && !path.empty(); ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string target(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) break;
    target.resize(static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    path = target[0] == '/' || slash == std::string::npos ? target
                                                          : path.substr(0, slash + 1) + target;
  }
  return path;
}

}  // namespace

std::string SimStatePath() {
  if (const char* p = Env("TQ780_SIM_STATE")) return FollowLinks(p);
  const std::string path = DefaultSimStatePath();
  if (path.empty()) return path;
  MakeDirs(path.substr(0, path.rfind('/')));
  return FollowLinks(path);
}

LinkChoice OpenSimFromEnv() {
  LinkChoice choice;
  sim::Faults faults;
  if (const char* f = Env("TQ780_SIM_FAULTS")) {
    auto parsed = sim::ParseFaults(f, &choice.error);
    if (!parsed) return choice;
    faults = *parsed;
  }
  // Without a home there is nowhere to keep it, and a keyboard that forgets every
  // download while saying it took it would be worse than none.
  if (!Env("TQ780_SIM_STATE") && DefaultSimStatePath().empty()) {
    choice.error =
        "the simulated keyboard keeps its state in $XDG_STATE_HOME/tq780 or "
        "~/.local/state/tq780, and this account has no home folder: set XDG_STATE_HOME or "
        "TQ780_SIM_STATE";
    return choice;
  }
  const std::string statePath = SimStatePath();
  sim::Memory memory;
  if (!statePath.empty()) {
    auto loaded = sim::LoadMemory(statePath, &choice.error);
    if (!loaded) return choice;
    memory = *loaded;
    RemoveStaleTempFiles(statePath);  // left by a program killed while it saved
    // The file is written by renaming a new one over it: without a writable folder every
    // frame the keyboard accepts would be forgotten without a word.
    const std::size_t slash = statePath.rfind('/');
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : statePath.substr(0, slash);
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
      choice.error = "TQ780_SIM_STATE: cannot write the simulated keyboard state " + statePath +
                     ": " + std::strerror(errno);
      return choice;
    }
    // A read-only state file is refused by every save, so nothing sent would be kept.
    struct stat st {};
    if (::stat(statePath.c_str(), &st) == 0 && (st.st_mode & 0222) == 0) {
      choice.error = "TQ780_SIM_STATE: cannot write the simulated keyboard state " + statePath +
                     ": the file is read-only";
      return choice;
    }
  } else {
    memory = sim::NewKeyboardMemory();
  }
  const TracePath trace = TracePathFromEnv();
  if (!trace.path.empty()) {
    std::string why;
    std::FILE* t = OpenTrace(trace.path, &why);
    if (!t) {
      choice.error = std::string(trace.variable) + ": " + why;
      return choice;
    }
    std::fclose(t);
  }
  auto controller = std::make_unique<sim::SimController>(
      std::make_unique<sim::SimKeyboard>(memory, statePath, faults), trace.path);
  choice.link = std::make_unique<SimLink>(std::move(controller));
  return choice;
}

LinkChoice OpenLinkFromEnv() {
  std::string error;
  const auto setting = ResolveLink(std::nullopt, &error);
  if (!setting) {
    LinkChoice choice;
    choice.error = error;
    return choice;
  }
  // Passing the origin on lets an error say which variable or file chose the link.
  return OpenLink(setting->value, setting->origin);
}

}  // namespace tq780
