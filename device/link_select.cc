#include "device/link_select.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device/serio_port.h"
#include "device/sim_controller.h"
#include "protocol/saved_file.h"

namespace tq780 {
namespace {

const char* Env(const char* name) { return std::getenv(name); }

void MakeDirs(const std::string& dir) {
  for (std::size_t i = 1; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') ::mkdir(dir.substr(0, i).c_str(), 0755);
  }
}

}  // namespace

std::string AcceptedLinkValues() { return "sim, serio:NAME (for example serio:serio0)"; }

std::string DefaultSimStatePath() {
  std::string base;
  if (const char* x = Env("XDG_STATE_HOME"); x && *x) {
    base = x;
  } else if (const char* h = Env("HOME"); h && *h) {
    base = std::string(h) + "/.local/state";
  } else {
    base = ".";
  }
  return base + "/tq780/sim-keyboard.json";
}

std::string SimStatePath() {
  if (const char* p = Env("TQ780_SIM_STATE")) return p;
  const std::string path = DefaultSimStatePath();
  MakeDirs(path.substr(0, path.rfind('/')));
  return path;
}

LinkChoice OpenSimFromEnv() {
  LinkChoice choice;
  sim::Faults faults;
  if (const char* f = Env("TQ780_SIM_FAULTS")) {
    auto parsed = sim::ParseFaults(f, &choice.error);
    if (!parsed) return choice;
    faults = *parsed;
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
  } else {
    memory = sim::NewKeyboardMemory();
  }
  const char* trace = Env("TQ780_SIM_TRACE");
  if (trace && *trace) {
    std::FILE* t = std::fopen(trace, "a");
    if (!t) {
      choice.error =
          std::string("TQ780_SIM_TRACE: cannot open ") + trace + ": " + std::strerror(errno);
      return choice;
    }
    std::fclose(t);
  }
  auto controller = std::make_unique<sim::SimController>(
      std::make_unique<sim::SimKeyboard>(memory, statePath, faults), trace ? trace : "");
  choice.sim = controller.get();
  choice.port = std::move(controller);
  return choice;
}

LinkChoice OpenLinkFromEnv() {
  const char* link = Env("TQ780_LINK");
  if (!link || std::string(link).empty() || std::string(link) == "sim") return OpenSimFromEnv();
  LinkChoice choice;
  const std::string value = link;
  if (value.rfind("serio:", 0) == 0 && value.size() > 6 && value.find('/') == std::string::npos) {
    auto port =
        std::make_unique<SerioPort>(value.substr(6), SerioPathsFromEnv(), SerioReadCostFromEnv());
    // Borrow the port once now, so that a missing port or permission shows at once.
    std::string error;
    if (!port->Open(&error)) {
      choice.error = "TQ780_LINK=" + value + ": " + error;
      return choice;
    }
    port->Close();
    choice.port = std::move(port);
    return choice;
  }
  choice.error = "TQ780_LINK=" + std::string(link) +
                 " is not a known link; accepted values: " + AcceptedLinkValues();
  return choice;
}

}  // namespace tq780
