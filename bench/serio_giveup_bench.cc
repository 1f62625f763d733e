// What a give-up costs where the operator waits: a real port (the serio link against a fake
// kernel, 1.5 ms wire) with no keyboard behind it, through each program's own path:
//   BM_AcknowledgedByte  the console's setting packet, acknowledged: the wall time of a byte;
//   BM_ConsoleGiveUp     the console's setting packet, every byte given up (seven attempts);
//   BM_CommandLineGiveUp `tq780 set buzzer on` run as a process, which ends at the first byte
//                        given up;
//   BM_ControlGiveUp     the control's Program of one key, which ends after 16 refusals in a
//                        row; BM_ControlRefused the same on a keyboard that answers FE to
//                        every byte.
// Counters: ms_per_giveup (one byte given up; for the control, one transfer given up), and
// giveup_per_ack, that over an acknowledged byte (BM_AcknowledgedByte runs first).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "console/console.h"
#include "console/setting_step.h"
#include "console/test_console.h"
#include "control/tq780x_ctrl.h"
#include "device/fake_serio_kernel.h"
#include "device/serio_port.h"
#include "protocol/frames.h"

extern char** environ;

namespace tq780 {
namespace {

constexpr std::chrono::microseconds kWire{1500};
constexpr char kAbsent[] = "absent";
constexpr char kRefusing[] = "fe@1-1000000";
double g_ackSeconds = 0;

// A fake kernel whose port has a keyboard (or none) answering from its own thread, and the
// environment that makes the port driver and the command line use it.
struct Port {
  explicit Port(const std::string& faults)
      : kernel(std::filesystem::path(P_tmpdir) /
               ("tq780-bench-giveup-" + std::to_string(getpid()))) {
    if (!kernel.ok()) return;
    kernel.SetKeyboard(faults);
    kernel.StartThread(kWire);
    setenv("TQ780_LINK", "serio:serio0", 1);
    setenv("TQ780_SYSFS", kernel.paths().sysfs.c_str(), 1);
    setenv("TQ780_DEV", kernel.paths().dev.c_str(), 1);
    // The control's Program writes the ledger: into the fake kernel's folder, not the user's.
    setenv("XDG_STATE_HOME", (kernel.paths().sysfs + "/../state").c_str(), 1);
  }
  ~Port() {
    unsetenv("TQ780_LINK");
    unsetenv("TQ780_SYSFS");
    unsetenv("TQ780_DEV");
    unsetenv("XDG_STATE_HOME");
  }
  FakeSerioKernel kernel;
};

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(benchmark::State& state, double seconds, long giveUps) {
  const double per = seconds / static_cast<double>(giveUps);
  state.counters["ms_per_giveup"] = per * 1e3;
  if (g_ackSeconds > 0) state.counters["giveup_per_ack"] = per / g_ackSeconds;
}

// The console's setting packet (five bytes, one transfer unit) on the port.
bool ConsoleSetting(FakeSerioKernel& kernel) {
  SerioPort port("serio0", kernel.paths());
  console::ScriptedKeys keys;
  console::Console c(port, keys);
  return console::SendSetting(c, kSettingBuzzer, 0).ok();
}

void BM_AcknowledgedByte(benchmark::State& state) {
  Port p("");
  if (!p.kernel.ok()) return state.SkipWithError("no pseudo-terminal");
  long bytes = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!ConsoleSetting(p.kernel)) return state.SkipWithError("a byte was refused");
    seconds += Since(start);
    bytes += 5;
  }
  g_ackSeconds = seconds / static_cast<double>(bytes);
  state.counters["ms_per_byte"] = g_ackSeconds * 1e3;
}

void BM_ConsoleGiveUp(benchmark::State& state) {
  Port p(kAbsent);
  if (!p.kernel.ok()) return state.SkipWithError("no pseudo-terminal");
  long giveUps = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (ConsoleSetting(p.kernel)) return state.SkipWithError("an absent keyboard acknowledged");
    seconds += Since(start);
    giveUps += 5;
  }
  Report(state, seconds, giveUps);
}

void BM_CommandLineGiveUp(benchmark::State& state) {
  Port p(kAbsent);
  if (!p.kernel.ok()) return state.SkipWithError("no pseudo-terminal");
  char program[] = TQ780_CLI;
  char set[] = "set", buzzer[] = "buzzer", on[] = "on", quiet[] = "--quiet";
  char* argv[] = {program, quiet, set, buzzer, on, nullptr};
  posix_spawn_file_actions_t quietOutput;
  posix_spawn_file_actions_init(&quietOutput);
  // Its messages would break the benchmark's own report on standard output.
  posix_spawn_file_actions_addopen(&quietOutput, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quietOutput, 2, "/dev/null", O_WRONLY, 0);
  long giveUps = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pid_t child = -1;
    int status = 0;
    if (posix_spawn(&child, program, &quietOutput, nullptr, argv, environ) != 0 ||
        waitpid(child, &status, 0) != child)
      return state.SkipWithError("tq780 did not run");
    seconds += Since(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 0)
      return state.SkipWithError("tq780 did not report the absent keyboard");
    giveUps += 1;
  }
  posix_spawn_file_actions_destroy(&quietOutput);
  Report(state, seconds, giveUps);
}

void ControlGiveUp(benchmark::State& state, const char* faults) {
  Port p(faults);
  if (!p.kernel.ok()) return state.SkipWithError("no pseudo-terminal");
  control::CTQ780XCtrl ctrl;
  ctrl.SetKey(1);
  ctrl.AddKeyCode(0x1C);
  long giveUps = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (ctrl.Program(1)) return state.SkipWithError("an absent keyboard acknowledged");
    seconds += Since(start);
    giveUps += 1;
  }
  Report(state, seconds, giveUps);
  state.counters["ms_per_refusal"] = seconds / static_cast<double>(giveUps) / 16 * 1e3;
}

void BM_ControlGiveUp(benchmark::State& state) { ControlGiveUp(state, kAbsent); }
void BM_ControlRefused(benchmark::State& state) { ControlGiveUp(state, kRefusing); }

BENCHMARK(BM_AcknowledgedByte)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConsoleGiveUp)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandLineGiveUp)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControlGiveUp)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControlRefused)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tq780

BENCHMARK_MAIN();
