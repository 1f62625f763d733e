// The simulated keyboard as a test's link, set up through the variables every program of the
// suite reads: no TQ780_LINK and no configuration file of this machine, so the link is the
// default one; a state file, a trace and a state folder (the ledger) of the test's own, no
// fault rules. Everything is set
// back, and both files removed, when it goes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/sim_keyboard.h"
#include "device/test_support/scoped_env.h"

namespace tq780::test {

class SimEnvironment {
 public:
  enum class State { kFile, kMemoryOnly };

  // `name` tells the files of one test program apart from those of another.
  explicit SimEnvironment(const std::string& name, State state = State::kFile) {
    const std::string base = ::testing::TempDir() + name + "_" + std::to_string(::getpid());
    if (state == State::kFile) state_ = base + "_state.json";
    trace_ = base + "_trace.txt";
    stateHome_ = base + "_xdg_state";  // the ledger of the downloads the test makes
    RemoveFiles();
    env.Set("XDG_STATE_HOME", stateHome_);
    env.Unset("STATE_DIRECTORY");
    env.Set("TQ780_SIM_STATE", state_);  // empty: memory only
    env.Set("TQ780_SIM_TRACE", trace_);
    env.Unset("TQ780_TRACE");
    env.Unset("TQ780_SIM_FAULTS");
    env.Unset("TQ780_LINK");
    env.Set("XDG_CONFIG_HOME", "/nonexistent");
    env.Set("TQ780_ETC", "/nonexistent");
  }
  ~SimEnvironment() { RemoveFiles(); }
  SimEnvironment(const SimEnvironment&) = delete;
  SimEnvironment& operator=(const SimEnvironment&) = delete;

  // TQ780_SIM_FAULTS, for the links opened from now on.
  void SetFaults(const std::string& rules) { env.Set("TQ780_SIM_FAULTS", rules); }

  const std::string& statePath() const { return state_; }  // "" when memory only
  const std::string& tracePath() const { return trace_; }
  const std::string& stateHome() const { return stateHome_; }

  // The trace's lines ("tx F1", "rx FA", "cc A7"), none when nothing was traced.
  std::vector<std::string> TraceLines() const {
    std::ifstream in(trace_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void ClearTrace() const { std::remove(trace_.c_str()); }

  // What the state file holds; a failed test when it cannot be read.
  sim::Memory Memory() const {
    std::string error;
    auto memory = sim::LoadMemory(state_, &error);
    EXPECT_TRUE(memory) << error;
    return memory ? *memory : sim::Memory{};
  }

  // Further variables a test sets, set back with these.
  ScopedEnv env;

 private:
  void RemoveFiles() const {
    if (!state_.empty()) std::remove(state_.c_str());
    std::remove(trace_.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(stateHome_, ignored);
  }

  std::string state_, trace_, stateHome_;
};

}  // namespace tq780::test
