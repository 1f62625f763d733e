// The control's own cost of a download: Program(0) of a full key table (84 keys of 64
// codes, 27,300 bytes) through the port driver to the simulated keyboard, memory only.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "control/tq780x_ctrl.h"

namespace tq780::control {
namespace {

void BM_ProgramFullTable(benchmark::State& state) {
  setenv("TQ780_SIM_STATE", "", 1);  // memory only: no state file
  unsetenv("TQ780_SIM_TRACE");
  unsetenv("TQ780_TRACE");
  unsetenv("TQ780_SIM_FAULTS");
  setenv("TQ780_LINK", "sim", 1);  // whatever a configuration file says
  // Each Program goes into the ledger, which is part of its cost; a folder of the bench's own.
  char folder[] = "/tmp/tq780-bench-program-XXXXXX";
  if (!mkdtemp(folder)) return state.SkipWithError("no folder for the ledger");
  setenv("XDG_STATE_HOME", folder, 1);
  CTQ780XCtrl ctrl;
  for (int key = 1; key <= kKeyCount; ++key) {
    ctrl.SetKey(static_cast<std::int16_t>(key));
    for (int i = 0; i < kMaxCodes; ++i) ctrl.AddKeyCode(static_cast<std::int16_t>(0x10 + i));
  }
  const long perTable = static_cast<long>(kKeyCount) * (kMaxCodes + 1) * 5;
  long bytes = 0;
  for (auto _ : state) {
    if (!ctrl.Program(0)) state.SkipWithError("the download failed");
    bytes += perTable;
  }
  std::filesystem::remove_all(folder);
  state.counters["bytes"] = static_cast<double>(perTable);
  state.counters["per_byte"] = benchmark::Counter(
      static_cast<double>(bytes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ProgramFullTable)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tq780::control

BENCHMARK_MAIN();
