// The byte link's own cost: a full key table (84 keys of 64 codes, console rule, 26,880
// bytes) sent with SendWithStatus to the simulated keyboard, with the screen model.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "device/sim_controller.h"
#include "protocol/byte_link.h"
#include "protocol/frames.h"

namespace tq780 {
namespace {

Bytes FullTable() {
  Bytes all;
  std::vector<std::int16_t> codes(64);
  for (int i = 0; i < 64; ++i)
    codes[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(0x10 + i);
  for (int key = 1; key <= kKeyCount; ++key) {
    const Bytes p = MakeKeyCodePackets(key, codes, 64, EndRule::kConsole);
    all.insert(all.end(), p.begin(), p.end());
  }
  return all;
}

void SendTable(benchmark::State& state, const std::string& statePath) {
  const Bytes table = FullTable();
  long bytes = 0;
  for (auto _ : state) {
    sim::SimController port(
        std::make_unique<sim::SimKeyboard>(sim::NewKeyboardMemory(), statePath, sim::Faults{}), "");
    ByteLink link(port);
    bool refused = false;
    for (std::uint8_t b : table) refused |= !link.SendWithStatus(b).accepted;
    if (refused) state.SkipWithError("a byte was refused");
    bytes += static_cast<long>(table.size());
  }
  state.counters["bytes"] = static_cast<double>(table.size());
  state.counters["per_byte"] = benchmark::Counter(
      static_cast<double>(bytes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FullTableMemoryOnly(benchmark::State& state) { SendTable(state, ""); }
BENCHMARK(BM_FullTableMemoryOnly)->Unit(benchmark::kMillisecond);

// With the state file the keyboard's writes make the wait, not the CPU: wall time.
void BM_FullTableWithStateFile(benchmark::State& state) {
  char dir[] = "/tmp/tq780-bench-XXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = std::string(dir) + "/state.json";
  SendTable(state, path);
  std::remove(path.c_str());
  rmdir(dir);
}
BENCHMARK(BM_FullTableWithStateFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace tq780

BENCHMARK_MAIN();
