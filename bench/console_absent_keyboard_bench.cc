// What a byte costs the console when no keyboard answers: the whole-table download (84 keys
// of 64 codes; it stops after key 1, whose 320 bytes each give up after seven attempts) and
// one setting packet (5 give-ups), on an absent simulated keyboard. The same download on a
// keyboard that acknowledges every byte gives the cost of an acknowledged byte. Counters:
// cpu_per_byte_us (acknowledged), cpu_per_giveup_us, and giveup_per_ack, the ratio of the two
// (goal: at most 20). Argument 1: drawn by the terminal layer into a pseudo-terminal, as the
// program runs (a give-up draws its "Resend" and "No Responce" at once, an acknowledged byte
// repeats "Linking" and waits for the next draw); 0: on the screen model alone, the link's
// own cost.
#include <benchmark/benchmark.h>
#include <time.h>

#include <string>

#include "bench/counting_pty.h"
#include "console/key_download.h"
#include "console/setting_step.h"
#include "console/terminal.h"
#include "console/test_console.h"
#include "device/sim_controller.h"
#include "protocol/frames.h"

namespace tq780::console {
namespace {

double g_cpuPerAck[2] = {};  // drawn or not, from the first benchmark, for the ratios

// The CPU time of this thread (the program's one thread; the pseudo-terminal's reader is the
// benchmark's own).
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A console on a simulated keyboard (memory only), present or absent, drawn into a
// pseudo-terminal or not drawn at all.
struct Bench {
  Bench(bool absent, bool drawn)
      : port(std::make_unique<sim::SimKeyboard>(sim::NewKeyboardMemory(), "",
                                                sim::Faults{.absent = absent, .rules = {}}),
             ""),
        c(port, keys) {
    for (int key = 1; key <= kKeyCount; ++key) {
      KeySlot& slot = editor.keyMap[static_cast<std::size_t>(key)];
      slot.codes[0] = 64;
      for (int j = 1; j <= 64; ++j)
        slot.codes[static_cast<std::size_t>(j)] = static_cast<std::int16_t>(j);
    }
    if (!drawn) return;
    std::string error;
    open = pty.ok() && term.Open(c.screen, &error, pty.in(), pty.out());
    keys.onRead = [this] { term.Flush(); };
  }
  ~Bench() { term.Close(); }

  CountingPty pty;
  sim::SimController port;
  ScriptedKeys keys;
  Console c;
  Editor editor;
  Terminal term;
  bool open = true;
};

void BM_AcknowledgedDownload(benchmark::State& state) {
  const bool drawn = state.range(0) != 0;
  Bench b(false, drawn);
  if (!b.open) return state.SkipWithError("no pseudo-terminal");
  long bytes = 0;
  const double cpu0 = CpuSeconds();
  for (auto _ : state) {
    b.keys.Add(" ");
    if (!DownloadKeyCodes(b.c, b.editor, DownloadScope::kAllKeys).ok())
      return state.SkipWithError("a byte was refused");
    bytes += 84L * 64 * 5;
  }
  g_cpuPerAck[drawn] = (CpuSeconds() - cpu0) / static_cast<double>(bytes);
  state.counters["cpu_per_byte_us"] = g_cpuPerAck[drawn] * 1e6;
}

// Give-ups per run: `giveUps`; the ratio needs the acknowledged byte's cost measured first.
void GiveUps(benchmark::State& state, long giveUps, bool (*run)(Console&, Editor&)) {
  const bool drawn = state.range(0) != 0;
  Bench b(true, drawn);
  if (!b.open) return state.SkipWithError("no pseudo-terminal");
  long total = 0;
  const double cpu0 = CpuSeconds();
  for (auto _ : state) {
    b.keys.Add(" ");
    if (run(b.c, b.editor)) return state.SkipWithError("an absent keyboard acknowledged");
    total += giveUps;
  }
  const double perGiveUp = (CpuSeconds() - cpu0) / static_cast<double>(total);
  state.counters["cpu_per_giveup_us"] = perGiveUp * 1e6;
  if (g_cpuPerAck[drawn] > 0) state.counters["giveup_per_ack"] = perGiveUp / g_cpuPerAck[drawn];
}

void BM_AbsentDownload(benchmark::State& state) {
  GiveUps(state, 64 * 5, [](Console& c, Editor& e) {
    return DownloadKeyCodes(c, e, DownloadScope::kAllKeys).ok();
  });
}

void BM_AbsentSetting(benchmark::State& state) {
  GiveUps(state, 5, [](Console& c, Editor&) { return SendSetting(c, kSettingBuzzer, 0).ok(); });
}

BENCHMARK(BM_AcknowledgedDownload)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AbsentDownload)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AbsentSetting)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tq780::console

BENCHMARK_MAIN();
